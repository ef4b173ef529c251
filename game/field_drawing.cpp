/*
 * Paints figures and texts onto the field image and composes the texts of the screens. The screen
 * functions only build lists; drawScreen hands these one by one to drawText, so a later text
 * covers an earlier one where they overlap. Painting shifts field coordinates by minus the image's
 * offset, while the returned rectangles stay in field coordinates. Drawing and area prediction
 * share one text measurement, so both work from the same cell.
 */
#include "game/field_drawing.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "game/fonts.h"
#include "game/round.h"
#include "platform/qt_text.h"

namespace game {
namespace {

// The part of the field the image holds.
QRect heldPart(const QImage& image) { return {image.offset(), image.deviceIndependentSize().toSize()}; }

struct TextCell {
    QFont font;
    QRect cell;
    int ascent;
};

// The ascent is kept because QPainter places text by its baseline, while a ScreenText gives the
// top of its cell.
TextCell layOut(const ScreenText& text)
{
    const QFont font = game::sansFont(game::pointsToPixels(text.size));
    const QFontMetrics metrics(font);
    return {font, QRect(text.x, text.y, metrics.horizontalAdvance(platform::toQt(text.text)), metrics.height()),
            metrics.ascent()};
}

// Glyphs may overhang their advance a little (italics, kerning).
QRect withOverhang(const QRect& cell) { return cell.adjusted(-2, 0, 2, 0); }

}  // namespace

QRect drawRectangle(QImage& image, int x1, int y1, int x2, int y2, const QColor& pen, int penWidth, const QColor& fill)
{
    // Corners may come in either order. QRect includes both corner points, hence the -1: from 0 to
    // 59 it spans 0 to 58, which is 59 pixels.
    const QRect outer(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    if (outer.isEmpty() || image.isNull())
        return {};
    QPainter painter(&image);
    const int width = std::max(penWidth, 1);
    painter.fillRect(outer.translated(-image.offset()), pen);
    const QRect inner = outer.adjusted(width, width, -width, -width);
    // A rectangle too thin for an inside stays wholly in the pen colour, such as one 4 pixels wide
    // with a pen of 2.
    if (inner.isValid())
        painter.fillRect(inner.translated(-image.offset()), fill);
    return outer & heldPart(image);
}

QRect drawSquare(QImage& image, int x, int y, const QColor& colour)
{
    const QRect frame = drawRectangle(image, x, y, x + 59, y + 59, colour, 2, FieldColor);
    // The frame leaves offsets 2 to 56 free and the filled square takes 7 to 51, so a gap of 5
    // pixels remains on each side.
    return frame | drawRectangle(image, x + 7, y + 7, x + 52, y + 52, colour, 1, colour);
}

QRect squareArea(int x, int y) { return {x, y, 59, 59}; }

QRect drawText(QImage& image, const ScreenText& text)
{
    if (image.isNull())
        return {};
    const TextCell laid = layOut(text);
    // Moved by hand, not by the painter: a transformed painter draws text
    // another way, a pixel here and there otherwise.
    const QPoint shift = -image.offset();
    QPainter painter(&image);
    painter.fillRect(laid.cell.translated(shift), text.brush);
    painter.setFont(laid.font);
    painter.setPen(text.font);
    painter.drawText(QPoint(text.x, text.y + laid.ascent) + shift, platform::toQt(text.text));
    // The brush fills only the cell, but the reported area is 2 pixels wider on each side so that
    // overhanging glyph edges are shown too.
    return withOverhang(laid.cell) & heldPart(image);
}

QRect textArea(const ScreenText& text) { return withOverhang(layOut(text).cell); }

std::vector<ScreenText> welcomeScreen(int fieldWidth, int fieldHeight)
{
    const int halfW = fieldWidth / 2;
    const int halfH = fieldHeight / 2;
    // A 400 x 300 field puts the two large texts at (40, 100) and (90, 170). On a small field the
    // lower bounds keep x from going negative and hold the rows at 40 and 120, below the greeting.
    return {
        {colors::Blue, FieldColor, 18, std::max(0, halfW - 145), 5, "Добро пожаловать в игру"},
        {colors::Red, colors::Lime, 40, std::max(0, halfW - 160), std::max(40, halfH - 50), "Кварлонная"},
        {colors::Red, colors::Lime, 40, std::max(0, halfW - 110), std::max(120, halfH + 20), "тирзеля"},
    };
}

std::vector<ScreenText> winScreen(const std::string& playerName, std::int32_t reactionMs, std::int32_t reactionLimitMs)
{
    return {
        {colors::Blue, colors::Lime, 20, 5, 0, "УРА! " + playerName + ","},
        {colors::Blue, colors::Lime, 60, 5, 35, msToText(reactionMs)},
        {colors::Blue, colors::Lime, 14, 5, 135, "в диапазоне " + msToText(reactionLimitMs)},
    };
}

std::vector<ScreenText> lossScreen(const std::string& playerName, std::int32_t reactionMs, bool pressedEarly,
                                   std::int32_t reactionLimitMs)
{
    const std::string sign = pressedEarly ? "-" : "";
    return {
        {colors::Black, colors::Red, 18, 5, 0, "Увы! " + playerName + ", Вы проиграли!"},
        {colors::Black, colors::Red, 60, 5, 35, sign + msToText(reactionMs)},
        {colors::Black, colors::Red, 14, 5, 135, "вне диапазона " + msToText(reactionLimitMs)},
    };
}

std::vector<ScreenText> randomDelayLossScreen(const std::string& playerName, const PressResult& press,
                                              std::int32_t reactionLimitMs)
{
    std::vector<ScreenText> screen = lossScreen(playerName, press.reactionMs, press.early, reactionLimitMs);
    // Relies on lossScreen putting the limit text last. An early press is tested first, so it is
    // named as early even if falseStart is set as well.
    if (press.early)
        screen.back().text = "рано: до красного квадрата";
    else if (press.falseStart)
        screen.back().text = "фальстарт: быстрее " + msToText(FalseStartBelowMs);
    else
        screen.back().text = "поздно: вне диапазона " + msToText(reactionLimitMs);
    return screen;
}

QRect drawScreen(QImage& image, const std::vector<ScreenText>& texts)
{
    // Starts null, which leaves a union unchanged, as does a text wholly outside the image. The
    // result is one bounding rectangle, gaps between texts included.
    QRect changed;
    for (const ScreenText& t : texts)
        changed |= drawText(image, t);
    return changed;
}

}  // namespace game
