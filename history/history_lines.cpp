#include "history/history_lines.h"

#include <algorithm>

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

std::string earlyLossLine(std::int32_t reactionMs)
{
    std::string line(LossStart);
    line += '-';
    line += std::to_string(std::max(reactionMs, std::int32_t{1}));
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

std::string randomDelayLine(std::int32_t delayMs)
{
    const std::int32_t played = storage::playedDelayMs(delayMs);
    std::string line(RandomDelayStart);
    line += std::to_string(played);
    line += RandomDelayMiddle;
    line += std::to_string(std::int64_t{played} * 2);
    line += DelayEnd;
    return line;
}

std::string fixedDelayLine(std::int32_t delayMs)
{
    std::string line(FixedDelayStart);
    line += std::to_string(storage::playedDelayMs(delayMs));
    line += DelayEnd;
    return line;
}

std::string drawnDelayLine(std::int64_t delayMs)
{
    std::string line(DrawnDelayStart);
    line += std::to_string(delayMs);
    line += DelayEnd;
    return line;
}

}  // namespace history
