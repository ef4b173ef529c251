#include "ui/masked_line_edit.h"

#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "platform/qt_text.h"

namespace ui {

MaskedLineEdit::MaskedLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // Whatever edit slips past the handlers below, the box keeps the mask's text.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (isMasked())
            render();
    });
}

void MaskedLineEdit::setEditMask(const std::string& mask)
{
    const std::string old = value();
    m_editMask = mask;
    m_engine.setMask(mask);
    setAcceptDrops(!isMasked());
    setValue(old);
}

void MaskedLineEdit::setPasswordCharacter(char32_t ch)
{
    m_passwordChar = ch;
    if (ch == 0) {
        setStyleSheet(QString());
        setEchoMode(QLineEdit::Normal);
        return;
    }
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(static_cast<uint>(ch)));
    setEchoMode(QLineEdit::Password);
}

std::string MaskedLineEdit::value() const { return isMasked() ? m_engine.text() : platform::fromQt(QLineEdit::text()); }

void MaskedLineEdit::setValue(const std::string& text)
{
    if (!isMasked()) {
        QLineEdit::setText(platform::toQt(text));
        return;
    }
    m_engine.setText(text);
    render();
}

void MaskedLineEdit::render()
{
    const std::u32string display = m_engine.displayText();
    const QString shown = QString::fromUcs4(display.data(), static_cast<qsizetype>(display.size()));
    if (QLineEdit::text() != shown)
        QLineEdit::setText(shown);
    setCursorPosition(offsetOf(m_engine.cursor()));
}

int MaskedLineEdit::offsetOf(int position) const
{
    const std::u32string display = m_engine.displayText();
    int offset = 0;
    for (int i = 0; i < position && i < static_cast<int>(display.size()); ++i)
        offset += QChar::requiresSurrogates(display[i]) ? 2 : 1;
    return offset;
}

int MaskedLineEdit::positionAt(int offset) const
{
    const std::u32string display = m_engine.displayText();
    int position = 0;
    for (int at = 0; position < static_cast<int>(display.size()) && at < offset; ++position)
        at += QChar::requiresSurrogates(display[position]) ? 2 : 1;
    return position;
}

void MaskedLineEdit::clearMaskedSelection()
{
    m_engine.clearRange(positionAt(selectionStart()), positionAt(selectionEnd()));
}

void MaskedLineEdit::typeText(const QString& text)
{
    if (hasSelectedText())
        clearMaskedSelection();
    else
        m_engine.setCursor(positionAt(cursorPosition()));
    for (const uint ch : text.toUcs4())
        m_engine.type(ch);
    render();
}

void MaskedLineEdit::pasteFrom(bool selectionClipboard)
{
    const QString text =
        QGuiApplication::clipboard()->text(selectionClipboard ? QClipboard::Selection : QClipboard::Clipboard);
    if (text.isEmpty() && !hasSelectedText())
        return;
    typeText(text);
}

void MaskedLineEdit::cutSelection()
{
    if (!hasSelectedText() || echoMode() != QLineEdit::Normal)
        return;
    copy();
    clearMaskedSelection();
    render();
}

void MaskedLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isMasked() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteFrom(false);
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cutSelection();
        return;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (hasSelectedText()) {
            clearMaskedSelection();
        } else {
            m_engine.setCursor(positionAt(cursorPosition()));
            if (event->key() == Qt::Key_Backspace)
                m_engine.backspace();
            else
                m_engine.deleteAtCursor();
        }
        render();
        return;
    }

    const QString text = event->text();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool commandChord = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    const bool printable = !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control;
    });
    if (printable && !commandChord) {
        typeText(text);
        return;
    }

    // Moving, selecting, copying, Enter and Escape: the line edit's own handling.
    const QString before = QLineEdit::text();
    QLineEdit::keyPressEvent(event);
    if (QLineEdit::text() != before)
        render();
}

void MaskedLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!isMasked() || isReadOnly()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Composition is not shown inline; the committed text is typed.
    if (!event->commitString().isEmpty())
        typeText(event->commitString());
    event->accept();
}

void MaskedLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isMasked() || isReadOnly()) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    // The line edit's own menu would edit the shown text behind the mask's back.
    const bool selected = hasSelectedText();
    const bool visible = echoMode() == QLineEdit::Normal;
    auto* menu = new QMenu(this);
    const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled, auto handler) {
        QString caption = QCoreApplication::translate("QLineEdit", text);
        const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
        if (!shortcut.isEmpty())
            caption += QLatin1Char('\t') + shortcut;
        QAction* action = menu->addAction(caption, this, handler);
        action->setEnabled(enabled);
    };
    add("Cu&t", QKeySequence::Cut, selected && visible, [this] { cutSelection(); });
    add("&Copy", QKeySequence::Copy, selected && visible, [this] { copy(); });
    add("&Paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(), [this] { pasteFrom(false); });
    add("Delete", QKeySequence::UnknownKey, selected, [this] {
        clearMaskedSelection();
        render();
    });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, !QLineEdit::text().isEmpty(), [this] { selectAll(); });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void MaskedLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    const bool selectionPaste =
        event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection();
    if (!isMasked() || isReadOnly() || !selectionPaste) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    pasteFrom(true);
    event->accept();
}

}  // namespace ui
