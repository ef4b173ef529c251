#pragma once
// A line edit driven by the edit-mask engine (platform/edit_mask.h).

#include <string>

#include <QLineEdit>

#include "platform/edit_mask.h"

namespace ui {

// A line edit with an optional mask and password character. Without a mask
// it behaves as a plain QLineEdit.
class MaskedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedLineEdit(QWidget* parent = nullptr);

    void setEditMask(const std::string& mask);
    const std::string& editMask() const { return m_editMask; }
    bool isMasked() const { return m_engine.mask().isMasked(); }
    // What the box shows where nothing was typed.
    char32_t blankCharacter() const { return m_engine.mask().blankChar(); }

    // Character shown in place of each character; 0 shows the text.
    void setPasswordCharacter(char32_t ch);
    char32_t passwordCharacter() const { return m_passwordChar; }

    // The text as the box reports it, UTF-8: with a mask that keeps its
    // literals, always the mask's full length, blanks where nothing was typed.
    std::string value() const;
    void setValue(const std::string& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void render();
    void typeText(const QString& text);
    void pasteFrom(bool selectionClipboard);
    void cutSelection();
    void clearMaskedSelection();
    int positionAt(int offset) const;
    int offsetOf(int position) const;

    platform::MaskedText m_engine;
    std::string m_editMask;
    char32_t m_passwordChar = 0;
};

}  // namespace ui
