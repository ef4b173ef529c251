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

    void SetEditMask(const std::string& mask);
    const std::string& EditMask() const { return m_editMask; }
    bool IsMasked() const { return m_engine.Mask().IsMasked(); }

    // Character shown in place of each character; 0 shows the text.
    void SetPasswordChar(char32_t ch);
    char32_t PasswordChar() const { return m_passwordChar; }

    std::string Text() const;
    void SetText(const std::string& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Render();
    void TypeText(const QString& text);
    void PasteFrom(bool selectionClipboard);
    void CutSelection();
    void ClearSelection();
    int PositionAt(int offset) const;
    int OffsetOf(int position) const;

    platform::MaskedText m_engine;
    std::string m_editMask;
    char32_t m_passwordChar = 0;
};

}  // namespace ui
