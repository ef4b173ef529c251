#include "history/history_lines.h"

namespace history {

std::string NameLine(std::string_view player, std::string_view dateTimeText)
{
    std::string line(player);
    line += NameSeparator;
    line += dateTimeText;
    return line;
}

std::string ResultLine(RoundResult result, std::int32_t reactionMs)
{
    std::string line(result == RoundResult::Win ? WinStart : LossStart);
    line += std::to_string(reactionMs);
    line += ReactionEnd;
    return line;
}

std::string SettingsLine(const HistorySettings& settings)
{
    std::string line(SettingsStart);
    line += std::to_string(settings.FieldWidth);
    line += FieldHeightPart;
    line += std::to_string(settings.FieldHeight);
    line += RecolorDelayPart;
    line += std::to_string(settings.RecolorDelayMs);
    line += ReactionLimitPart;
    line += std::to_string(settings.ReactionLimitMs);
    return line;
}

}  // namespace history
