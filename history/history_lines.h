#pragma once
// The kinds of line in the history file, written by HistoryWriter and
// recognised by HistoryParser from the same texts, so the two cannot drift:
//
//   name:     "<player> :> dd.mm.yyyy hh:nn:ss"
//   win:      "   Победа! <ms> миллисекунд!"
//   loss:     "   Поражение! <ms> миллисекунд!"
//   settings: "   Параметры: dlinax = <w>; dlinay = <h>; tim = <delay>; ms = <limit>"
//
// and, only where the random delay was played or switched:
//
//   random:   "   Задержка случайная: от <D> до <2D> миллисекунд"
//   fixed:    "   Задержка постоянная: <D> миллисекунд"
//   drawn:    "   Перекраска через <N> миллисекунд"
//
// An early press in random-delay mode is a loss written with a minus sign.
//
// The texts here are UTF-8; the file holds them in code page 1251. The
// words dlinax, dlinay, tim and ms are the settings file's keys; players'
// files hold them, so they stay.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/game_parameters.h"

namespace history {

// Between the player's name and the moment the name was given.
inline constexpr std::string_view NameSeparator = " :> ";
// "dd.mm.yyyy hh:nn:ss"
inline constexpr std::size_t DateTimeTextBytes = 19;

inline constexpr std::string_view WinStart = "   Победа! ";
inline constexpr std::string_view LossStart = "   Поражение! ";
inline constexpr std::string_view ReactionEnd = " миллисекунд!";

inline constexpr std::string_view SettingsStart = "   Параметры: dlinax = ";
inline constexpr std::string_view FieldHeightPart = "; dlinay = ";
inline constexpr std::string_view RecolorDelayPart = "; tim = ";
inline constexpr std::string_view ReactionLimitPart = "; ms = ";

inline constexpr std::string_view RandomDelayStart = "   Задержка случайная: от ";
inline constexpr std::string_view RandomDelayMiddle = " до ";
inline constexpr std::string_view FixedDelayStart = "   Задержка постоянная: ";
inline constexpr std::string_view DrawnDelayStart = "   Перекраска через ";
inline constexpr std::string_view DelayEnd = " миллисекунд";

enum class RoundResult { Win, Loss };

using storage::DelayMode;

// A round as the game decided it: what the history records and this run's
// statistics count.
// How a decided round's red square moment was known; the history file
// does not keep it.
enum class RedMoment {
    NotShown,         // the press came before the red square was painted
    CompositorFrame,  // the frame the compositor showed
    ServerDrawing,    // the X server's drawing, the screen itself with no compositor
    Estimated,        // a moment taken after the paint, not the frame's
};

struct DecidedRound {
    RoundResult result = RoundResult::Win;
    // The magnitude of the interval from the red square to the press.
    std::int32_t reactionMs = 0;
    // The press came before the red square was on screen.
    bool early = false;
    std::int32_t reactionLimitMs = 0;
    DelayMode delayMode = DelayMode::Fixed;
    // The round's own delay: the set one, or the one drawn for it.
    std::int64_t delayMs = 0;
    RedMoment redMoment = RedMoment::NotShown;
    friend bool operator==(const DecidedRound&, const DecidedRound&) = default;
};

using storage::FalseStartBelowMs;

// What a loss was, as far as the file can tell.
enum class LossKind {
    None,        // a win
    Early,       // the press came before the red square
    FalseStart,  // random delay: less than FalseStartBelowMs after it
    Slow,        // past the reaction limit
    // Fixed delay: longer than the limit, or under a limit not known, so
    // either early or slow; random delay: a loss the limit in force says
    // was a win.
    Unclear,
};

struct HistoryRound {
    RoundResult result = RoundResult::Win;
    // The magnitude; an early press's minus sign is in lossKind.
    std::int32_t reactionMs = 0;
    DelayMode delayMode = DelayMode::Fixed;
    // The round's own delay: with the fixed delay the set one in force,
    // with the random one the drawn one; nothing when the file does not say.
    std::optional<std::int64_t> delayMs;
    LossKind lossKind = LossKind::None;
};

// Whether a loss is written with a minus sign: an early press with the random delay.
inline bool writtenWithMinus(const HistoryRound& round)
{
    return round.delayMode == DelayMode::Random && round.lossKind == LossKind::Early;
}

// A loss's kind as the file tells it: the mode, the magnitude, whether
// it was written with a minus sign, and the reaction limit in force.
LossKind lossKindOf(DelayMode mode, std::int32_t reactionMs, bool minus, std::optional<std::int32_t> limitMs);
// A round of this run, as the game decided it: exact, since the game knows
// whether the press was early.
LossKind lossKindOf(const DecidedRound& round);
// The round as the reader would hand it on, the loss's kind exact.
HistoryRound historyRoundOf(const DecidedRound& round);

// The four game parameters as a settings line holds them.
struct HistorySettings {
    std::int32_t fieldWidth = 0;
    std::int32_t fieldHeight = 0;
    std::int32_t recolorDelayMs = 0;
    std::int32_t reactionLimitMs = 0;
    friend bool operator==(const HistorySettings&, const HistorySettings&) = default;
};

std::string nameLine(std::string_view player, std::string_view dateTimeText);
std::string resultLine(RoundResult result, std::int32_t reactionMs);
// An early press with the random delay: its magnitude, at least 1, after a
// minus sign, so it never reads as a false start.
std::string earlyLossLine(std::int32_t reactionMs);
std::string settingsLine(const HistorySettings& settings);
// The random delay switched on, or in force after a name: from the set
// delay to twice it. Both mode lines state the delay as it plays
// (storage::playedDelayMs): a hand-edited delay below 0 as 0.
std::string randomDelayLine(std::int32_t delayMs);
std::string fixedDelayLine(std::int32_t delayMs);
std::string drawnDelayLine(std::int64_t delayMs);

}  // namespace history
