#pragma once
// The four game parameters: what a round is played with. The start-up reads
// them from the settings file, the settings dialog changes them, the game
// window and the rounds read them.

#include <cstdint>

namespace storage {

struct GameParameters {
    std::int32_t fieldWidth = 0;  // pixels
    std::int32_t fieldHeight = 0;
    std::int32_t recolorDelayMs = 0;
    std::int32_t reactionLimitMs = 0;
};

inline constexpr GameParameters DefaultParameters{600, 500, 7000, 350};

// Whether the recolour comes after the set delay D or after one drawn afresh
// each round between D and 2 D. Kept in the user's configuration, never in
// the settings file.
enum class DelayMode { Fixed, Random };

// The delay a round waits: a hand-edited delay below 0 recolours at the first
// tick, as 0 does. The random delay draws from it, and the history's delay
// lines state it, so they stay lines the history's reader takes.
inline constexpr std::int32_t playedDelayMs(std::int32_t setDelayMs) { return setDelayMs < 0 ? 0 : setDelayMs; }

// With the random delay, a press this soon after the red square reached the
// screen is a false start: no person answers a visual signal that fast.
inline constexpr std::int32_t FalseStartBelowMs = 100;

// Only the settings dialog applies these; a value read from the file is
// taken as it stands.
struct Bounds {
    std::int32_t lower;
    std::int32_t upper;
};
inline constexpr Bounds FieldWidthBounds{400, 1200};
inline constexpr Bounds FieldHeightBounds{400, 1200};
inline constexpr Bounds RecolorDelayBounds{3000, 20000};
inline constexpr Bounds ReactionLimitBounds{100, 500};

// Every value moved into its bounds.
GameParameters bounded(GameParameters parameters);

}  // namespace storage
