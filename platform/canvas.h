#pragma once
// A drawing surface over an image, with the pen, brush and font the game's
// drawing steps set one by one. Every call records the pixels it changed so
// the owner can repaint exactly those at once.

#include <cstdint>
#include <string>

#include <QImage>
#include <QRect>

#include "platform/colors.h"

namespace platform {

class TCanvas {
public:
    explicit TCanvas(QImage& image) : m_image(image) {}

    struct {
        TColor Color = clBlack;
        int Width = 1;
    } Pen;
    struct {
        TColor Color = clWhite;
    } Brush;
    struct {
        TColor Color = clBlack;
        int Size = 8;  // points
    } Font;

    // Outlines with the pen and fills with the brush. The right and bottom
    // edges are excluded and the pen's width lies inside the rectangle.
    void Rectangle(int x1, int y1, int x2, int y2);

    // Draws text with its cell filled in the brush colour.
    void TextOut(int x, int y, const std::string& text);

    // Fills the whole image with one colour.
    void Clear(TColor color);

    // The union of everything drawn since the last call; the image's bounds clip it.
    QRect TakeChangedRect();

    // Counts drawing calls, so an owner can tell whether anything was drawn
    // since it last looked.
    std::uint64_t Generation() const { return m_generation; }

private:
    void MarkChanged(const QRect& r);

    QImage& m_image;
    QRect m_changed;
    std::uint64_t m_generation = 0;
};

}  // namespace platform
