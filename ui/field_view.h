#pragma once
// The playing field: a widget whose face is its own image. Every drawing
// step of the game goes onto the image, made at the screen's device pixel
// ratio so it is sharp at any scale; the widget only paints that image. What
// the steps changed is shown at once (repaint, not update), so the screen
// shows the moment the game records. For a screen reader the field is an
// animation that takes the keyboard focus: its description is what it
// shows, and its name what it last told (the wait, the cue, the result),
// «Игровое поле» before that. A screen reader speaks a name change of the
// focused object (Orca 43 speaks nothing else of a Qt 6.4 program's
// changes); ui/accessibility_bridge.h sends it.
//
// What no screen can show needs no pixels: a field larger than the screens
// (a hand-edited size) has an image of the screens' extent only, over the
// part of the field in view. The steps drawn since the last clearing are
// kept, so when the window brings another part into view the image is made
// there and shows what the whole field would.

#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>
#include <QWidget>

#include "game/field_drawing.h"

namespace ui {

// A screen's texts in words, a line each.
QString screenDescription(const std::vector<game::ScreenText>& texts);

class FieldView : public QWidget {
    Q_OBJECT
public:
    explicit FieldView(QWidget* parent = nullptr);

    // Places and sizes the field; a new size starts a new image in the
    // field's colour.
    void setBounds(int left, int top, int width, int height);

    void drawSquare(int x, int y, const QColor& colour);
    void drawScreen(const std::vector<game::ScreenText>& texts);
    // Where the field was drawn on since the last showing.
    QRect pendingChanges() const { return m_changed & rect(); }
    // Shows at once what was drawn since the last call.
    void showChanges();
    // Clears the image to the field's colour and shows it at once.
    void clear();
    // What the field shows, in words; a screen's texts describe it by
    // themselves. Screen readers read it when they come to the field.
    void describe(const QString& description);
    // The description of a screen: its texts, a line each.
    void describe(const std::vector<game::ScreenText>& texts);
    const QString& description() const { return m_description; }
    // What the field shows, told to screen readers at once: it becomes the
    // description and the name. An empty text gives the field back its own
    // name, untold, and leaves the description.
    void tell(const QString& text);
    // The text last told, or the field's own name.
    QString spokenName() const;

    // What the field shows, at the image's device pixel ratio: the part of
    // the field from image().offset() on, the whole field when a screen can
    // show it whole.
    const QImage& image() const { return m_image; }
    // Counts the drawing steps and clearings, so an owner can tell whether
    // anything was drawn since it last looked.
    std::uint64_t drawCount() const { return m_drawCount; }

signals:
    // A button press, with its event's timestamp.
    void pressed(quint64 timestamp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // A drawing step since the last clearing, and where it changed the field.
    struct Step {
        QRect area;
        QColor squareColour;      // a square at the area's corner in this colour
        game::ScreenText text{};  // or, when that colour is not valid, a text
    };

    // The part of the field the image should hold now: all of it, or the
    // screens' extent around the part in view.
    QRect wantedPart() const;
    QRect heldPart() const;
    // Makes the image anew when the part in view or the scale has changed.
    void followScreen();
    // A new image of that part at the current device pixel ratio, with the
    // steps drawn again on it.
    void remakeImage(const QRect& part);
    static void drawStep(QImage& image, const Step& step);
    void record(const QRect& changed);

    QImage m_image;
    QString m_description;
    QString m_told;
    std::vector<Step> m_steps;
    QRect m_changed;
    std::uint64_t m_drawCount = 0;
};

}  // namespace ui
