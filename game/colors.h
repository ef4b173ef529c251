#pragma once
// The game's colours: pure, as the player knows them, and the same in a
// dark desktop theme.

#include <QColor>

namespace game::colors {

inline constexpr QColor White{255, 255, 255};
inline constexpr QColor Blue{0, 0, 255};
inline constexpr QColor Red{255, 0, 0};
inline constexpr QColor Lime{0, 255, 0};
inline constexpr QColor Green{0, 128, 0};
inline constexpr QColor Black{0, 0, 0};
// The light face of the game window's column of status texts, so the green
// and red texts on it stay readable in a dark desktop theme.
inline constexpr QColor Face{240, 240, 240};

}  // namespace game::colors
