/*
 * Builds a modal dialog from rows of prompt and box, and reports its outcome through a callback.
 * fitText measures each prompt, the rows are stacked from the top, and only then are the common
 * width, the buttons and the window height settled. The finished signal collects the boxes' texts,
 * takes the dialog's name away and calls back. inputValue narrows this to one row, and
 * askPlayerName narrows it again to the player's name.
 */
#include "ui/input_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>

#include "platform/application.h"
#include "platform/cp1251.h"
#include "platform/qt_text.h"
#include "ui/fixed_window.h"
#include "ui/masked_line_edit.h"
#include "ui/message_boxes.h"

namespace ui {
namespace {

constexpr int Margin = 8;
constexpr int PromptWrapWidth = 700;
constexpr int MinBoxWidth = 200;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

const char* const EmptyInputWarning = "Пожалуйста, введите требуемые данные!";

// The line breaks are already made in the text, so the label shows it without wrapping it again.
struct FittedText {
    QString text;  // the lines joined with line feeds
    QSize size;
};

// A word-wrapping label sized to its text: lines break at word boundaries
// within maxWidth (a single longer word stays whole), the width is the widest
// line and the height that of all lines. An empty text is one blank line high.
FittedText fitText(const QFont& font, const std::string& utf8, int maxWidth)
{
    QString source = platform::toQtLines(utf8);
    // QTextLayout breaks lines at a line separator, not at a line feed.
    source.replace(QLatin1Char('\n'), QChar::LineSeparator);
    if (source.isEmpty())
        source = QStringLiteral(" ");

    QTextLayout layout(source, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(maxWidth);
        QString part = source.mid(line.textStart(), line.textLength());
        // Drops the separator or the blanks that ended the line, but leaves at least one
        // character.
        while (part.size() > 1 && (part.back() == QChar::LineSeparator || part.back() == QLatin1Char(' ')))
            part.chop(1);
        // A lone separator is an empty line of the source: "A\n\nB" gives "A", a blank and "B",
        // which single line feeds then join.
        if (part == QString(QChar::LineSeparator))
            part = QStringLiteral(" ");
        lines << part;
    }
    layout.endLayout();

    FittedText fitted;
    fitted.text = lines.join(QLatin1Char('\n'));
    // Large enough not to limit the size; no word-wrap flag is given, so just the line feeds break
    // the text.
    const QRect unbounded(0, 0, 1 << 20, 1 << 20);
    fitted.size = QFontMetrics(font).boundingRect(unbounded, Qt::AlignLeft | Qt::AlignTop, fitted.text).size();
    return fitted;
}

template <class T>
T entryOr(const std::vector<T>& list, std::size_t i, T fallback)
{
    return i < list.size() ? list[i] : fallback;
}

// The window of an input dialog being built or shown, if any: the guard
// against a second dialog.
bool inputDialogShown()
{
    // Hidden top-level widgets are listed too, so a closed dialog awaiting its deletion would
    // still block a new one if it kept its name.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* w) { return w->objectName() == QLatin1String(InputDialogName); });
}

QString numbered(const char* name, std::size_t i) { return QLatin1String(name) + QString::number(i); }

}  // namespace

FixedWindow* inputDialog(QWidget* from, const std::string& title, const std::vector<std::string>& prompts,
                         const std::vector<std::string>& defaults, const std::vector<std::string>& masks,
                         const std::vector<char32_t>& passwordChars, LinesAnswer answered)
{
    if (inputDialogShown())
        return nullptr;

    const std::string caption = title.empty() ? platform::ApplicationTitle : title;
    // Password characters add no rows: one prompt, three defaults and five password characters
    // make three rows.
    const std::size_t rows = std::max({std::size_t{1}, prompts.size(), defaults.size(), masks.size()});
    std::vector<MaskedLineEdit*> edits(rows, nullptr);
    int w = MinBoxWidth;

    auto* window = new FixedWindow;
    window->setObjectName(QLatin1String(InputDialogName));
    window->setFrame(WindowFrame::Dialog);
    window->setWindowTitle(platform::toQt(caption));
    QWidget* client = window->clientArea();

    for (std::size_t i = 0; i < rows; ++i) {
        auto* label = new QLabel(client);
        label->setObjectName(numbered("promptLabel", i));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const FittedText prompt = fitText(label->font(), entryOr(prompts, i, std::string()), PromptWrapWidth);
        label->setText(prompt.text);
        // Each row starts below the previous box, whose height was settled at the end of its own
        // pass. With a prompt 16 high, box 0 lies at 8 + 16 + 8 = 32; if that box is 24 high,
        // prompt 1 starts at 64.
        const int top = i == 0 ? Margin : edits[i - 1]->y() + edits[i - 1]->height() + Margin;
        label->setGeometry(Margin, top, prompt.size.width(), prompt.size.height());
        w = std::max(w, label->width());

        auto* edit = new MaskedLineEdit(client);
        edit->setObjectName(numbered("inputBox", i));
        edits[i] = edit;
        edit->move(Margin, label->y() + label->height() + Margin);
        edit->setPasswordCharacter(entryOr(passwordChars, i, char32_t{0}));
        edit->setEditMask(entryOr(masks, i, std::string()));
        edit->setValue(entryOr(defaults, i, std::string()));
        // The height an edit box has for its font.
        edit->resize(edit->width(), edit->sizeHint().height());
    }
    // The common width is known only once every prompt has been measured, so the boxes are
    // stretched in a second pass.
    for (MaskedLineEdit* edit : edits)
        edit->resize(w, edit->height());
    window->setClientWidth(w + 2 * Margin);

    const MaskedLineEdit* last = edits.back();
    const int half = window->clientWidth() / 2;
    auto* ok = new QPushButton(QStringLiteral("OK"), client);
    ok->setObjectName(QStringLiteral("okButton"));
    // For w = 200 the client area is 216 wide and half is 108: "OK" spans 29 to 104 and "Отмена"
    // starts at 112, leaving a gap of 8 around the middle.
    ok->setGeometry(half - ButtonWidth - Margin / 2, last->y() + last->height() + Margin, ButtonWidth, ButtonHeight);
    ok->setDefault(true);
    // Accepted once some box holds text; "Отмена" and the close box reject.
    QObject::connect(ok, &QPushButton::clicked, window, [edits, window] {
        // The values are tested untrimmed, so a value of blanks alone passes here and becomes an
        // empty line in the answer.
        const bool someText =
            std::any_of(edits.begin(), edits.end(), [](const MaskedLineEdit* edit) { return !edit->value().empty(); });
        if (!someText) {
            showMessageBox("", EmptyInputWarning, window);
            return;
        }
        window->accept();
    });
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), client);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setGeometry(half + Margin / 2, ok->y(), ButtonWidth, ButtonHeight);
    QObject::connect(cancel, &QPushButton::clicked, window, &QWidget::close);
    window->setClientHeight(ok->y() + ok->height() + Margin);
    edits.front()->setFocus();

    // The answer goes to the asking window's context: none once it is gone.
    QObject* context = from ? static_cast<QObject*>(from) : window;
    // The dialog was created without a parent, so this connection ties its life to the asker's.
    // With the dialog as context, the connection ends if the dialog goes first, and the captured
    // pointer is not used afterwards.
    if (from)
        QObject::connect(from, &QObject::destroyed, window, [window] { delete window; });
    // Connected before the dialog opens, so that no closing is missed. Any result but Accepted
    // leaves the lines empty, which is how the callback learns of a cancelled dialog.
    QObject::connect(window, &QDialog::finished, context, [edits, window, answered = std::move(answered)](int result) {
        std::vector<std::string> lines;
        if (result == QDialog::Accepted)
            for (const MaskedLineEdit* edit : edits)
                lines.push_back(trimBlanks(edit->value()));
        // No longer the shown input dialog: the answer may ask again.
        window->setObjectName(QString());
        // Deferred, as this runs inside the dialog's own signal: a plain delete would destroy the
        // sender while it is still emitting.
        window->deleteLater();
        answered(lines);
    });
    openModal(*window, from);
    return window;
}

FixedWindow* inputValue(QWidget* from, const std::string& title, const std::string& prompt,
                        const std::string& defaultText, const std::string& mask, char32_t passwordChar,
                        TextAnswer answered)
{
    // Captures a copy of the callback, since the original is still needed below when no dialog was
    // made. A cancelled dialog gives no lines, and lineAt turns that into an empty text.
    const auto one = [answered](const std::vector<std::string>& lines) { answered(lineAt(lines, 0)); };
    FixedWindow* dialog = inputDialog(from, title, {prompt}, {defaultText}, {mask}, {passwordChar}, one);
    // inputDialog does not call back when it refuses, so the answer is given here, before this
    // function returns.
    if (!dialog)
        answered({});
    return dialog;
}

void askPlayerName(QWidget* from, TextAnswer answered)
{
    // Null when another input dialog was shown; the callback has then already run.
    FixedWindow* dialog = inputValue(
        from, "Ввод имени", "В поле ввода введите Ваше имя:", "", ">c<ccccccccccccccccc", 0,
        [answered = std::move(answered)](const std::string& name) { answered(platform::asWrittenInCp1251(name)); });
    // A screen reader would read the empty box as its mask's blanks alone.
    if (auto* box = dialog ? dialog->findChild<QWidget*>(QStringLiteral("inputBox0")) : nullptr)
        box->setAccessibleName(QStringLiteral("Имя игрока"));
}

std::string trimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    // Empty or all blanks: substr from npos would throw.
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    // "  Ann B " has first 2 and last 6, so 6 - 2 + 1 = 5 characters are kept: "Ann B".
    return text.substr(first, last - first + 1);
}

std::string lineAt(const std::vector<std::string>& lines, int i)
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (i < 0 || static_cast<std::size_t>(i) >= lines.size())
        return {};
    return lines[static_cast<std::size_t>(i)];
}

}  // namespace ui
