#pragma once
// A widget whose face is its own image: all drawing goes onto the image
// through a canvas, and the widget only paints the image. Stands in for a
// label used as a drawing surface.

#include <functional>

#include <QImage>
#include <QWidget>

#include "platform/canvas.h"

namespace platform {

class TPaintLabel : public QWidget {
    Q_OBJECT
public:
    explicit TPaintLabel(QWidget* parent, TColor color);

    TCanvas& Canvas() { return m_canvas; }
    TColor Color() const { return m_color; }

    // Sets position and size; the image is made anew in the label's colour.
    void SetBounds(int left, int top, int width, int height);

    // Clears the image to the label's colour and shows it at once.
    void RepaintNow();
    // Shows at once what the canvas changed since the last call.
    void RepaintChanged();

    std::function<void()> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColor m_color;
    QImage m_image;
    TCanvas m_canvas;
};

}  // namespace platform
