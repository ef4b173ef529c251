#pragma once
// The four kinds of line in the history file, written by HistoryWriter and
// recognised by HistoryParser from the same texts, so the two cannot drift:
//
//   name:     "<player> :> dd.mm.yyyy hh:nn:ss"
//   win:      "   Победа! <ms> миллисекунд!"
//   loss:     "   Поражение! <ms> миллисекунд!"
//   settings: "   Параметры: dlinax = <w>; dlinay = <h>; tim = <delay>; ms = <limit>"
//
// The texts here are UTF-8; the file holds them in code page 1251. The
// words dlinax, dlinay, tim and ms are the settings file's keys; players'
// files hold them, so they stay.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

enum class RoundResult { Win, Loss };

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
std::string settingsLine(const HistorySettings& settings);

}  // namespace history
