#pragma once
// What the game draws on its field image: the square and the three screens,
// with QPainter. Positions are the field's pixels; on an image with a device
// pixel ratio they are logical pixels, so the drawing stays sharp at any
// scale. An image may hold only part of the field, the part from its
// offset() on: positions stay the field's, and what falls outside the image
// is left out. Each drawing step returns the rectangle it changed, in the
// field's pixels, clipped to the image, so the owner can show exactly that
// at once.

#include <cstdint>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>

#include "game/colors.h"

namespace game {

struct PressResult;

inline constexpr QColor FieldColor = colors::White;

// A rectangle from (x1, y1) to (x2, y2), the right and bottom edges
// excluded: an outline `penWidth` pixels wide inside it in `pen`, the rest
// filled with `fill`. A rectangle from 0 to 59 covers 59 pixels.
QRect drawRectangle(QImage& image, int x1, int y1, int x2, int y2, const QColor& pen, int penWidth, const QColor& fill);

// The square's figure: a 59-pixel frame two pixels wide around a white
// inside, and a 45-pixel filled square centred in it. Drawn in the field's
// colour it erases the whole figure.
QRect drawSquare(QImage& image, int x, int y, const QColor& colour);
// Where the square's figure lies: drawing it there hides all that was under it.
QRect squareArea(int x, int y);

// One opaque text of a screen: its cell is filled with the brush colour.
struct ScreenText {
    QColor font;
    QColor brush;
    int size;  // points
    int x;
    int y;
    std::string text;

    bool operator==(const ScreenText&) const = default;
};

QRect drawText(QImage& image, const ScreenText& text);
// Where drawing the text may change pixels, wherever the image lies.
QRect textArea(const ScreenText& text);

// The screens as lists of texts, drawn in order over whatever the field shows.
std::vector<ScreenText> welcomeScreen(int fieldWidth, int fieldHeight);
// A decided round's result against the limit it was played with; an early
// press shows its time with a leading "-".
std::vector<ScreenText> winScreen(const std::string& playerName, std::int32_t reactionMs, std::int32_t reactionLimitMs);
std::vector<ScreenText> lossScreen(const std::string& playerName, std::int32_t reactionMs, bool pressedEarly,
                                   std::int32_t reactionLimitMs);
// The random delay's loss, its last line naming the kind: too early, a false
// start or too slow. The fixed delay's screens stay as they always were.
std::vector<ScreenText> randomDelayLossScreen(const std::string& playerName, const PressResult& press,
                                              std::int32_t reactionLimitMs);

QRect drawScreen(QImage& image, const std::vector<ScreenText>& texts);

}  // namespace game
