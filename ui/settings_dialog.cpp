#include "ui/settings_dialog.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "platform/error_box.h"
#include "platform/integer_text.h"
#include "platform/qt_text.h"
#include "storage/game_parameters.h"
#include "storage/parse_int_digits.h"
#include "storage/settings.h"
#include "ui/masked_line_edit.h"

namespace ui {
namespace {

constexpr int DesignedHeight = 114;
// Under the buttons.
constexpr int FitNoteTop = 112;

QPushButton* button(QWidget* parent, const char* name, const char* caption, int left)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 80, 75, 25);
    return button;
}

QLabel* caption(QWidget* parent, const char* name, const char* text, int top, int width)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    // Sized to its text, as a caption would be, but never below its designed box.
    const QSize fit = label->sizeHint();
    label->setGeometry(8, top, std::max(width, fit.width()), std::max(13, fit.height()));
    return label;
}

// The blanks of a caption are widened or narrowed so that its last
// character stands centred between gapLeft and gapRight, whatever face
// stands in for the designed one.
void centreLastCharacter(QLabel* caption, int gapLeft, int gapRight)
{
    const QString text = caption->text();
    const QString before = text.chopped(1);
    QFont font = caption->font();
    const QRectF ink = QFontMetricsF(font).boundingRect(text.right(1));
    const qreal wanted = (gapLeft + gapRight - ink.width()) / 2 - ink.left() - caption->x();
    // Text layout spaces a run of blanks as one gap, so how far a pixel of
    // word spacing moves the character is measured, not counted.
    const qreal plain = QFontMetricsF(font).horizontalAdvance(before);
    font.setWordSpacing(1);
    const qreal perPixel = QFontMetricsF(font).horizontalAdvance(before) - plain;
    font.setWordSpacing(perPixel > 0 ? (wanted - plain) / perPixel : 0);
    caption->setFont(font);
}

// Empty until the dialog shows the current values. A screen reader names
// the box by its caption, read without the blanks the boxes cover, and reads
// its number whole (ui/masked_line_edit.h, without a mask).
QLineEdit* edit(QLabel* caption, const char* name, const char* accessibleName, int left, int top, int width)
{
    auto* edit = new MaskedLineEdit(caption->parentWidget());
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, top, width, 21);
    edit->setAccessibleName(accessibleName ? QString::fromUtf8(accessibleName) : caption->text().simplified());
    if (!caption->buddy())
        caption->setBuddy(edit);
    return edit;
}

std::int32_t parsed(const QLineEdit* edit)
{
    return storage::lowBits32(storage::parseIntDigits(platform::fromQt(edit->text())));
}

}  // namespace

SettingsDialog::SettingsDialog(storage::Settings& settings, QWidget* parent) : FixedWindow(parent), m_settings(settings)
{
    setFrame(WindowFrame::Fixed);
    setWindowTitle(QStringLiteral("Параметры игры (настройки игры)"));
    setClientSize(348, DesignedHeight);

    QWidget* client = clientArea();
    m_okButton = button(client, "okButton", "OK", 48);
    m_okButton->setDefault(true);
    m_cancelButton = button(client, "cancelButton", "Отмена", 136);
    m_applyButton = button(client, "applyButton", "Применить", 224);
    // The edit boxes cover the blank stretches of the captions.
    m_sizeCaption = caption(client, "sizeCaption", "Размер поля (400-1200):             x", 8, 167);
    m_widthEdit = edit(m_sizeCaption, "widthEdit", "Размер поля (400-1200): ширина", 136, 8, 33);
    m_heightEdit = edit(m_sizeCaption, "heightEdit", "Размер поля (400-1200): высота", 176, 8, 33);
    // The row reads "width x height": the x in the gap between the boxes.
    centreLastCharacter(m_sizeCaption, m_widthEdit->geometry().right() + 1, m_heightEdit->x());
    m_delayCaption =
        caption(client, "delayCaption", "Перекраска квадрата через                  миллисекунд (3000-20000)", 32, 331);
    m_delayEdit = edit(m_delayCaption, "delayEdit", nullptr, 160, 32, 41);
    m_limitCaption =
        caption(client, "limitCaption", "Время реакции в диапазоне               миллисекунд (100-500)", 56, 304);
    m_limitEdit = edit(m_limitCaption, "limitEdit", nullptr, 160, 56, 33);

    m_fitNote = new QLabel(QStringLiteral("Окно с таким полем не поместится на этом экране"), client);
    m_fitNote->setObjectName(QStringLiteral("fitNote"));
    m_fitNote->setGeometry(8, FitNoteTop, 348 - 16, std::max(13, m_fitNote->sizeHint().height()));
    m_fitNote->hide();
    connect(m_widthEdit, &QLineEdit::textChanged, this, &SettingsDialog::showFitNote);
    connect(m_heightEdit, &QLineEdit::textChanged, this, &SettingsDialog::showFitNote);

    QWidget* const order[] = {m_okButton,   m_cancelButton, m_applyButton, m_widthEdit,
                              m_heightEdit, m_delayEdit,    m_limitEdit};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    m_okButton->setFocus();

    connect(m_okButton, &QPushButton::clicked, this, &SettingsDialog::applyAndClose);
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_applyButton, &QPushButton::clicked, this, &SettingsDialog::apply);
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        showParameters();
    FixedWindow::showEvent(event);
}

void SettingsDialog::showFitNote()
{
    bool fits = true;
    if (m_fieldFits) {
        try {
            storage::GameParameters p = m_settings.parameters();
            p.fieldWidth = parsed(m_widthEdit);
            p.fieldHeight = parsed(m_heightEdit);
            p = storage::bounded(p);
            fits = m_fieldFits(p.fieldWidth, p.fieldHeight);
        } catch (const platform::InvalidInteger&) {
            // Said by the error box when it is applied.
        }
    }
    if (m_fitNote->isHidden() != fits) {
        m_fitNote->setVisible(!fits);
        setClientHeight(fits ? DesignedHeight : FitNoteTop + m_fitNote->height() + 4);
    }
}

void SettingsDialog::showParameters()
{
    const storage::GameParameters& p = m_settings.parameters();
    m_widthEdit->setText(QString::number(p.fieldWidth));
    m_heightEdit->setText(QString::number(p.fieldHeight));
    m_delayEdit->setText(QString::number(p.recolorDelayMs));
    m_limitEdit->setText(QString::number(p.reactionLimitMs));
    showFitNote();
}

bool SettingsDialog::apply()
{
    storage::GameParameters p = m_settings.parameters();
    // Each value is taken over as soon as it is converted, before any bound.
    try {
        p.fieldWidth = parsed(m_widthEdit);
        p.fieldHeight = parsed(m_heightEdit);
        p.recolorDelayMs = parsed(m_delayEdit);
        p.reactionLimitMs = parsed(m_limitEdit);
    } catch (const platform::InvalidInteger& error) {
        m_settings.setParameters(p);
        platform::showErrorBox(error.what());
        return false;
    }
    p = storage::bounded(p);
    m_settings.setParameters(p);
    m_settings.saveParameters();
    emit settingsApplied(p);
    return true;
}

void SettingsDialog::applyAndClose()
{
    if (apply())
        close();
}

}  // namespace ui
