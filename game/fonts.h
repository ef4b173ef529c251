#pragma once

#include <QFont>

namespace game {

// The font every window of the program has unless a control says otherwise.
inline constexpr int WindowFontPixels = 11;

// "MS Sans Serif" is asked for; where it is missing a Cyrillic sans-serif
// face stands in.
QFont sansFont(int pixelHeight, bool bold = false);

// Point sizes become pixels at 96 dpi, rounded as the desktop does.
int pointsToPixels(int points);

}  // namespace game
