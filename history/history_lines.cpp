/*
 * Builds the history lines as UTF-8 text without line ends, and works out what kind of loss a
 * round was. The builders join the header's fixed parts with decimal numbers; they neither convert
 * to the file's code page nor write anything. A loss is judged in two ways: from what a file line
 * tells, which may leave it Unclear, or from a decided round, which gives a definite kind.
 */
#include "history/history_lines.h"

#include <algorithm>

namespace history {

LossKind lossKindOf(DelayMode mode, std::int32_t reactionMs, bool minus, std::optional<std::int32_t> limitMs)
{
    if (mode == DelayMode::Random) {
        if (minus)
            return LossKind::Early;
        // Comes before the limit test, because a press this short would otherwise end as Unclear
        // under a known limit, or as Slow without one.
        if (reactionMs < FalseStartBelowMs)
            return LossKind::FalseStart;
        // A later press loses only past the limit, so it was slow unless
        // the limit the file names says otherwise.
        return !limitMs || reactionMs > *limitMs ? LossKind::Slow : LossKind::Unclear;
    }
    // With the fixed delay the file holds no sign: a press within the limit
    // after the recolour wins, so a loss no longer than the limit was early.
    return limitMs && reactionMs <= *limitMs ? LossKind::Early : LossKind::Unclear;
}

LossKind lossKindOf(const DecidedRound& round)
{
    if (round.result == RoundResult::Win)
        return LossKind::None;
    // Tested before the false start: reactionMs has no sign, so a press shortly before the red
    // square would otherwise look like one shortly after it.
    if (round.early)
        return LossKind::Early;
    if (round.delayMode == DelayMode::Random && round.reactionMs < FalseStartBelowMs)
        return LossKind::FalseStart;
    return LossKind::Slow;
}

HistoryRound historyRoundOf(const DecidedRound& round)
{
    // The values follow the order of HistoryRound's fields. The delay is filled in for both modes
    // here, while a round read from the file may lack it.
    return {round.result, round.reactionMs, round.delayMode, round.delayMs, lossKindOf(round)};
}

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
    // 0 becomes "-1", and so does a negative value, which would otherwise put a second minus in
    // the line and make it unknown to the parser.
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
    // Widened before doubling, since twice 2147483647 does not fit 32 bits. The parser takes the
    // line only when this bound is exactly twice the first.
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
