#include "history/history_lines.h"

namespace history {

std::string nameLine(std::string_view player, std::string_view dateTimeText)
{
    std::string line(player);
    line += NameSeparator;
    line += dateTimeText;
    return line;
}

std::string resultLine(RoundResult result, std::int32_t reactionMs)
{
    std::string line(result == RoundResult::Win ? WinStart : LossStart);
    line += std::to_string(reactionMs);
    line += ReactionEnd;
    return line;
}

std::string settingsLine(const HistorySettings& settings)
{
    std::string line(SettingsStart);
    line += std::to_string(settings.fieldWidth);
    line += FieldHeightPart;
    line += std::to_string(settings.fieldHeight);
    line += RecolorDelayPart;
    line += std::to_string(settings.recolorDelayMs);
    line += ReactionLimitPart;
    line += std::to_string(settings.reactionLimitMs);
    return line;
}

}  // namespace history
