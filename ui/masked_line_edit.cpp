/*
 * Keeps a line edit and its mask engine in step. With a mask set, the engine holds the value and
 * the line edit only shows it: typing, pasting, cutting and deleting become engine calls, after
 * which render() copies the engine's text and cursor back. The user moves the cursor and selection
 * in the line edit, so they are read from there before an edit and converted from UTF-16 offsets
 * to character positions. Without a mask, or when read-only, the input handlers leave events to
 * QLineEdit. Screen readers get the shown text through an accessible interface installed with the
 * first box.
 */
#include "ui/masked_line_edit.h"

#include <algorithm>

#include <QAccessibleWidget>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "platform/qt_text.h"

namespace ui {

namespace {

// What a screen reader reads of the box: what it shows, less the blanks at
// its end that stand for what is still to be typed (Orca reads eighteen of
// them as «18 underline characters»), as one run of text: Qt 6.4's own line
// edit gives each character an empty run of attributes, and Orca, reading
// the line run by run, dropped its last character («80» for 800). Offsets
// are the box's own.
class MaskedLineEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MaskedLineEditAccessible(MaskedLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the second base must be made here, because it may shift the pointer and the
        // caller sees only a void pointer.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !edit()->isReadOnly();
        state.readOnly = edit()->isReadOnly();
        state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? readText() : QAccessibleWidget::text(kind);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A line edit has one selection at most, so any other index reports the empty range 0 to
        // 0.
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = within(edit()->selectionStart());
        *endOffset = within(edit()->selectionEnd());
    }
    int selectionCount() const override
    {
        int start = 0;
        int end = 0;
        selection(0, &start, &end);
        // A selection wholly within the trailing blanks counts as none: with «80» and three
        // blanks, 3 to 5 is cut down to 2 to 2.
        return start < end ? 1 : 0;
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { edit()->deselect(); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        // QLineEdit takes a start and a length: offsets 2 to 5 become start 2, length 3.
        edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return within(edit()->cursorPosition()); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        return readText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(readText().size()); }
    QRect characterRect(int offset) const override
    {
        const QString shown = edit()->displayText();
        const QFontMetrics metrics(edit()->font());
        const QRect line = edit()->contentsRect();
        const QPoint at(line.x() + metrics.horizontalAdvance(shown.left(offset)), line.y());
        return {edit()->mapToGlobal(at), QSize(metrics.horizontalAdvance(shown.mid(offset, 1)), line.height())};
    }
    // No offset is worked out for a point; -1 says so.
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    MaskedLineEdit* edit() const { return static_cast<MaskedLineEdit*>(widget()); }
    QString readText() const
    {
        QString shown = edit()->displayText();
        // Without a mask, characters at the end are the user's own and must all be read.
        if (!edit()->isMasked())
            return shown;
        const char32_t blankCharacter = edit()->blankCharacter();
        // Compared and removed as a string, since a blank outside the basic plane takes two UTF-16
        // units.
        const QString blank = QString::fromUcs4(&blankCharacter, 1);
        while (shown.endsWith(blank))
            shown.chop(blank.size());
        return shown;
    }
    // The box's cursor and selection can lie among the blanks that readText() drops, so offsets
    // are held to the end of what is read.
    int within(int offset) const { return std::min(offset, characterCount()); }
};

// Null for other objects lets Qt go on to its other factories.
QAccessibleInterface* maskedLineEditAccessible(const QString&, QObject* object)
{
    auto* edit = qobject_cast<MaskedLineEdit*>(object);
    return edit ? new MaskedLineEditAccessible(edit) : nullptr;
}

}  // namespace

MaskedLineEdit::MaskedLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // The static is initialised once, so further boxes do not install the factory again.
    static const bool accessibleInstalled = (QAccessible::installFactory(maskedLineEditAccessible), true);
    Q_UNUSED(accessibleInstalled);
    // Whatever edit slips past the handlers below, the box keeps the mask's text.
    connect(this, &QLineEdit::textEdited, this, [this] {
        // textEdited is not emitted for setText(), so render() does not set itself off again.
        if (isMasked())
            render();
    });
}

void MaskedLineEdit::setEditMask(const std::string& mask)
{
    // Read before the mask changes, because value() takes the text from the engine or from the
    // line edit depending on whether there is a mask.
    const std::string old = value();
    m_editMask = mask;
    m_engine.setMask(mask);
    // QLineEdit would insert dropped text itself, without asking the engine.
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
    // The style sheet wants the character's code as a decimal number: '*' is written as 42. This
    // replaces the box's whole style sheet, and character 0 clears it.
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
    // setText() moves the cursor and drops the selection and undo history, so it is called only
    // for a real change; the cursor is set from the engine either way.
    if (QLineEdit::text() != shown)
        QLineEdit::setText(shown);
    setCursorPosition(offsetOf(m_engine.cursor()));
}

// Turns a character position into a UTF-16 offset. If the first character needs a surrogate pair,
// position 2 is offset 2 + 1 = 3. A position past the end gives the full length.
int MaskedLineEdit::offsetOf(int position) const
{
    const std::u32string display = m_engine.displayText();
    int offset = 0;
    for (int i = 0; i < position && i < static_cast<int>(display.size()); ++i)
        offset += QChar::requiresSurrogates(display[i]) ? 2 : 1;
    return offset;
}

// The reverse of offsetOf(): with the same text, offset 3 is position 2. An offset inside a
// surrogate pair counts as after that character, so offset 1 gives position 1.
int MaskedLineEdit::positionAt(int offset) const
{
    const std::u32string display = m_engine.displayText();
    int position = 0;
    for (int at = 0; position < static_cast<int>(display.size()) && at < offset; ++position)
        at += QChar::requiresSurrogates(display[position]) ? 2 : 1;
    return position;
}

// Call it only with a selection, and render() afterwards: it changes the engine alone, and the
// line edit shows the old text until then.
void MaskedLineEdit::clearMaskedSelection()
{
    m_engine.clearRange(positionAt(selectionStart()), positionAt(selectionEnd()));
}

void MaskedLineEdit::typeText(const QString& text)
{
    // Arrow keys and mouse clicks move only the line edit's cursor, so the engine must be told
    // where to type. After clearing a selection it types on from its own cursor.
    if (hasSelectedText())
        clearMaskedSelection();
    else
        m_engine.setCursor(positionAt(cursorPosition()));
    // Whole code points, so that a surrogate pair is typed as one character.
    for (const uint ch : text.toUcs4())
        m_engine.type(ch);
    render();
}

void MaskedLineEdit::pasteFrom(bool selectionClipboard)
{
    const QString text =
        QGuiApplication::clipboard()->text(selectionClipboard ? QClipboard::Selection : QClipboard::Clipboard);
    // With a selection, even an empty clipboard goes on: typeText() then clears the selection and
    // types nothing.
    if (text.isEmpty() && !hasSelectedText())
        return;
    typeText(text);
}

void MaskedLineEdit::cutSelection()
{
    if (!hasSelectedText() || echoMode() != QLineEdit::Normal)
        return;
    // Copying comes first, since it needs the selection, which render() drops.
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
    // Swallowed: the line edit's history knows shown texts only, not the engine's state.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return;
    // Modifiers are not looked at, so Ctrl+Backspace acts as plain Backspace does.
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
    // Ctrl with Alt still types, because AltGr arrives as that pair on Windows.
    const bool commandChord = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    // Enter, Escape and Tab carry control characters as their text; this keeps them from being
    // typed.
    const bool printable = !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control;
    });
    if (printable && !commandChord) {
        typeText(text);
        return;
    }

    // Moving, selecting, copying, Enter and Escape: the line edit's own handling.
    const QString before = QLineEdit::text();
    // Some of the line edit's own shortcuts can change the text, such as deleting to the end of
    // the line; the engine's text is then put back.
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
    // Captions are looked up in QLineEdit's translation context, where Qt's own translations have
    // them. The shortcut after the tab is only shown, not registered, and UnknownKey gives an
    // empty one, so Delete has none.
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
    // popup() returns at once, so the menu must delete itself on closing. Its handlers outlive
    // this call and therefore capture only the box.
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
    // Without this, pasteFrom() would replace the selected text instead of inserting at the
    // clicked place.
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    pasteFrom(true);
    event->accept();
}

}  // namespace ui
