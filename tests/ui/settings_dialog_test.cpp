/*
 * Tests the game settings dialog against real settings and history files in a test folder. The
 * fixture builds the settings, the history writer and the form in that order, ties the form to the
 * writer, and looks up the controls by object name. Showing the form fills the boxes from the
 * parameters; Apply or OK turns the typed text into bounded parameters, saves them to the settings
 * file and adds one history line. The tests follow that path and its exits through Cancel, the
 * close box and an unreadable number, and also check layout, focus order, accessible names and the
 * note about a field too large for the screen.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/history_recording.h"
#include "history/history_writer.h"
#include "platform/cp1251.h"
#include "platform/line_rules.h"
#include "platform/qt_text.h"
#include "storage/file_locations.h"
#include "storage/game_parameters.h"
#include "storage/settings.h"
#include "support/storage_fixture.h"
#include "ui/settings_dialog.h"

namespace {

using Lines = std::vector<std::string>;

// Each test starts from the values 600, 500, 7000 and 350, with a history file that exists but is
// empty; several tests compare against exactly this state.
class SettingsDialogTest : public storage_test::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        const storage::FileLocations files(folder);
        settings.emplace(files.settingsPath());
        // The settings are rebuilt before readParameters() below, so the form is created over
        // known values.
        settings->rebuild();
        historyWriter.emplace(files.historyPath());
        historyWriter->createFileIfMissing();
        settings->readParameters();
        form = std::make_unique<ui::SettingsDialog>(*settings);
        // The form is constructed with the settings alone; this call is what connects it to the
        // history file the tests read back.
        app::recordSettings(*historyWriter, *form);
        okButton = child<QPushButton>("okButton");
        cancelButton = child<QPushButton>("cancelButton");
        applyButton = child<QPushButton>("applyButton");
        sizeCaption = child<QLabel>("sizeCaption");
        widthEdit = child<QLineEdit>("widthEdit");
        heightEdit = child<QLineEdit>("heightEdit");
        delayCaption = child<QLabel>("delayCaption");
        delayEdit = child<QLineEdit>("delayEdit");
        limitCaption = child<QLabel>("limitCaption");
        limitEdit = child<QLineEdit>("limitEdit");
    }
    template <class Widget>
    Widget* child(const char* name) const
    {
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a pointer. A wrong name is reported here, and the null pointer is then
        // handed to the caller.
        auto* widget = form->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void TearDown() override
    {
        // The form was built on settings and tied to historyWriter, so it has to go before them,
        // and before the base class cleans up.
        form.reset();
        FolderTest::TearDown();
    }

    void showActive()
    {
        form->show();
        form->activateWindow();
        // Keyboard focus depends on an active window, so tests that send keys to the focused
        // widget or check focus go through here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Replaces the whole text of the four boxes without key events, in the same order in which
    // parameters() lists the values.
    void type(const char* width, const char* height, const char* delay, const char* limit)
    {
        widthEdit->setText(QString::fromUtf8(width));
        heightEdit->setText(QString::fromUtf8(height));
        delayEdit->setText(QString::fromUtf8(delay));
        limitEdit->setText(QString::fromUtf8(limit));
    }
    // The files hold Windows-1251 text, converted here to match the UTF-8 literals. A file that
    // does not exist reads as empty; tests that must tell the two apart call bytesOf themselves.
    Lines fileLines(const std::string& name) const
    {
        return platform::splitLines(platform::cp1251ToUtf8(bytesOf(name).value_or("")));
    }
    // A complete settings file has three lines ahead of its four key lines. With any other count
    // the whole content is returned, so a failed comparison prints what the file really holds.
    Lines settingsKeyLines() const
    {
        const Lines lines = fileLines(storage::SettingsFileName);
        return lines.size() == 7 ? Lines(lines.begin() + 3, lines.end()) : lines;
    }
    std::vector<std::int32_t> parameters() const
    {
        const storage::GameParameters& s = settings->parameters();
        return {s.fieldWidth, s.fieldHeight, s.recolorDelayMs, s.reactionLimitMs};
    }

    // Optional because the path is known only once the base SetUp has run. Members are destroyed
    // in reverse order, so declaring the form after the settings and the writer keeps both alive
    // for as long as it needs them.
    std::optional<storage::Settings> settings;
    std::optional<history::HistoryWriter> historyWriter;
    std::unique_ptr<ui::SettingsDialog> form;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* applyButton = nullptr;
    QLabel* sizeCaption = nullptr;
    QLineEdit* widthEdit = nullptr;
    QLineEdit* heightEdit = nullptr;
    QLabel* delayCaption = nullptr;
    QLineEdit* delayEdit = nullptr;
    QLabel* limitCaption = nullptr;
    QLineEdit* limitEdit = nullptr;
};

TEST_F(SettingsDialogTest, ControlsSitWhereTheyAreDesigned)
{
    struct Case {
        QWidget* widget;
        QRect geometry;
        const char* text;
    };
    // Captions run on beneath the boxes: the size caption covers x from 8 to 175, while the width
    // box begins at 136. The runs of spaces in the texts leave room for the boxes, so changing
    // them moves the words out of place.
    const Case cases[] = {
        {okButton, {48, 80, 75, 25}, "OK"},
        {cancelButton, {136, 80, 75, 25}, "Отмена"},
        {applyButton, {224, 80, 75, 25}, "Применить"},
        {sizeCaption, {8, 8, 167, 13}, "Размер поля (400-1200):             x"},
        {widthEdit, {136, 8, 33, 21}, ""},
        {heightEdit, {176, 8, 33, 21}, ""},
        {delayCaption, {8, 32, 331, 13}, "Перекраска квадрата через                  миллисекунд (3000-20000)"},
        {delayEdit, {160, 32, 41, 21}, ""},
        {limitCaption, {8, 56, 304, 13}, "Время реакции в диапазоне               миллисекунд (100-500)"},
        {limitEdit, {160, 56, 33, 21}, ""},
    };
    for (const Case& c : cases) {
        if (qobject_cast<QLabel*>(c.widget)) {
            // Captions grow to fit their text in whatever face stands in.
            EXPECT_EQ(c.widget->pos(), c.geometry.topLeft()) << c.text;
            EXPECT_GE(c.widget->width(), c.geometry.width()) << c.text;
            EXPECT_GE(c.widget->width(), c.widget->sizeHint().width()) << c.text;
        } else {
            EXPECT_EQ(c.widget->geometry(), c.geometry) << c.text;
        }
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(c.widget))
            text = button->text();
        else if (auto* label = qobject_cast<QLabel*>(c.widget))
            text = label->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(c.widget))
            text = edit->text();
        EXPECT_EQ(platform::fromQt(text), c.text);
    }
    EXPECT_EQ(platform::fromQt(form->windowTitle()), "Параметры игры (настройки игры)");
    // The client area leaves out the window frame. The height of 114 is also what the tests of the
    // screen note expect whenever no note is shown.
    EXPECT_EQ(form->clientWidth(), 348);
    EXPECT_EQ(form->clientHeight(), 114);
    EXPECT_TRUE(okButton->isDefault());
}

TEST_F(SettingsDialogTest, ScreenReadersNameEachBoxByItsCaption)
{
    struct Case {
        QLineEdit* box;
        QLabel* caption;
        const char* name;
    };
    // A label has one buddy, so the size caption belongs to the width box, and the height box has
    // a name but no caption of its own. The names close up the long gaps in the captions and drop
    // the x, so that they read as a sentence.
    const Case cases[] = {
        {widthEdit, sizeCaption, "Размер поля (400-1200): ширина"},
        {heightEdit, nullptr, "Размер поля (400-1200): высота"},
        {delayEdit, delayCaption, "Перекраска квадрата через миллисекунд (3000-20000)"},
        {limitEdit, limitCaption, "Время реакции в диапазоне миллисекунд (100-500)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(c.box);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(QAccessible::Name), QString::fromUtf8(c.name));
        if (c.caption) {
            EXPECT_EQ(c.caption->buddy(), c.box);
        }
    }
}

// A screen reader reads a number whole: the box's text is one run, which
// Orca reads as one piece («80» for 800 when each character was a run).
TEST_F(SettingsDialogTest, ScreenReadersReadEachNumberWhole)
{
    // Set before show(), because showing is what copies the parameters into the boxes.
    settings->setParameters({800, 500, 7000, 350});
    form->show();
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(widthEdit)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 3);
    EXPECT_EQ(text->text(0, 3), QStringLiteral("800"));
    // Every offset must report the same run, 0 to 3; a run per digit would give 0 to 1 at the
    // first one.
    for (int offset = 0; offset < 3; ++offset) {
        int start = -1;
        int end = -1;
        text->attributes(offset, &start, &end);
        EXPECT_EQ(std::pair(start, end), std::pair(0, 3)) << "at " << offset;
    }
}

TEST_F(SettingsDialogTest, TheXStandsWholeInTheGapBetweenTheSizeBoxes)
{
    const QLabel* caption = sizeCaption;
    const QString text = caption->text();
    const QFontMetricsF metrics(caption->font());
    // The x is the last character of the caption, so the width of all the text before it tells
    // where the x starts.
    const qreal left = caption->x() + metrics.horizontalAdvance(text.chopped(1));
    // boundingRect gives the ink relative to the pen position, which differs from the advance
    // width. Only left and right are compared, so the vertical offset can stay zero.
    const QRectF ink = metrics.boundingRect(QStringLiteral("x")).translated(left, 0);
    // QRect::right() is the last column inside the box, hence the +1: 136 + 33 = 169, which leaves
    // a gap of seven pixels up to 176.
    const int gapLeft = widthEdit->geometry().right() + 1;
    const int gapRight = heightEdit->x();
    EXPECT_EQ(gapLeft, 169);
    EXPECT_EQ(gapRight, 176);
    EXPECT_GE(ink.left(), gapLeft) << "the x begins under the width box";
    EXPECT_LE(ink.right(), gapRight) << "the x runs under the height box";

    // On screen: ink of the x in the gap, on the caption's row.
    form->show();
    // Grabbing the client area paints the boxes over the caption as on screen, so an x covered by
    // one of them would be missing from the image.
    const QImage client = form->clientArea()->grab().toImage();
    // Counts pixels darker than middle grey, which takes dark text on a light ground for granted.
    // Image pixels are read at widget coordinates; the two agree at a device pixel ratio of 1.
    int dark = 0;
    for (int y = caption->y(); y < caption->y() + caption->height(); ++y)
        for (int x = gapLeft; x < gapRight; ++x)
            dark += qGray(client.pixel(x, y)) < 128;
    EXPECT_GT(dark, 3);
}

TEST_F(SettingsDialogTest, FocusStartsOnOkAndTabFollowsTheDesignedOrder)
{
    showActive();
    EXPECT_EQ(QApplication::focusWidget(), okButton);
    // OK stands last because focus starts on it, so the seven steps make a full circle. Each Tab
    // goes to whichever widget has the focus, and one wrong step throws off those after it.
    const QWidget* order[] = {cancelButton, applyButton, widthEdit, heightEdit, delayEdit, limitEdit, okButton};
    for (const QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

TEST_F(SettingsDialogTest, ShowingFillsTheBoxesWithTheParametersAsTheyAre)
{
    // Width, height and limit lie outside their ranges, and so does the delay. Showing must not
    // correct them: bounds are applied when values are taken over.
    settings->setParameters({50, -3, 123456, 0});
    form->show();
    EXPECT_EQ(widthEdit->text(), "50");
    EXPECT_EQ(heightEdit->text(), "-3");
    EXPECT_EQ(delayEdit->text(), "123456");
    EXPECT_EQ(limitEdit->text(), "0");
}

TEST_F(SettingsDialogTest, ApplyBoundsStoresAndRecordsTheValues)
{
    struct Case {
        const char* typed[4];
        std::vector<std::int32_t> values;
    };
    // Spaces inside a number are dropped, so "1 000" is 1000, and "800 px" gives 800. Text without
    // digits ends at the lower bound. The minus counts: "-5000" gives 3000, where 5000 would have
    // been in range. 4294967696 is 2^32 + 400 and comes out as 400, the value of its low 32 bits;
    // bounded as it stands it would be 1200.
    const Case cases[] = {
        {{"100", "500", "7000", "350"}, {400, 500, 7000, 350}},
        {{"400", "400", "3000", "100"}, {400, 400, 3000, 100}},
        {{"1200", "1200", "20000", "500"}, {1200, 1200, 20000, 500}},
        {{"1201", "1 000", "2999", "501"}, {1200, 1000, 3000, 500}},
        {{"abc", "", "-5000", "5000"}, {400, 400, 3000, 500}},
        {{"4294967696", "800 px", "20001", "99"}, {400, 800, 20000, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(std::begin(c.typed), std::end(c.typed))));
        type(c.typed[0], c.typed[1], c.typed[2], c.typed[3]);
        // click() works on a form that is not shown, and without a show nothing refills the boxes
        // between rows.
        applyButton->click();
        const std::vector<std::int32_t>& v = c.values;
        EXPECT_EQ(parameters(), v);
        // The same four values must appear in the parameters, the file, the lines kept in memory
        // and the newest history line.
        const Lines keyLines = {"dlinax=" + std::to_string(v[0]), "dlinay=" + std::to_string(v[1]),
                                "tim=" + std::to_string(v[2]), "ms=" + std::to_string(v[3])};
        EXPECT_EQ(settingsKeyLines(), keyLines);
        EXPECT_EQ(Lines(settings->lines().begin() + 3, settings->lines().end()), keyLines);
        EXPECT_EQ(fileLines(storage::HistoryFileName).back(),
                  "   Параметры: dlinax = " + std::to_string(v[0]) + "; dlinay = " + std::to_string(v[1])
                      + "; tim = " + std::to_string(v[2]) + "; ms = " + std::to_string(v[3]));
        // The boxes keep the text as typed.
        EXPECT_EQ(platform::fromQt(widthEdit->text()), c.typed[0]);
    }
    // One line for each click on Apply: the history is appended to, and building the form wrote
    // nothing to it.
    EXPECT_EQ(fileLines(storage::HistoryFileName).size(), std::size(cases));
    // Text such as "abc" or an empty box is bounded quietly and raises no error message.
    EXPECT_TRUE(errors.empty());
}

TEST_F(SettingsDialogTest, OkWithoutChangesStillSavesRecordsAndCloses)
{
    form->show();
    // OK writes the file anew from memory instead of skipping unchanged values, so this foreign
    // content is replaced and all seven lines are back.
    writeFile(storage::SettingsFileName, "changed meanwhile\r\n");
    okButton->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(settingsKeyLines(), (Lines{"dlinax=600", "dlinay=500", "tim=7000", "ms=350"}));
    EXPECT_EQ(fileLines(storage::HistoryFileName),
              (Lines{"   Параметры: dlinax = 600; dlinay = 500; tim = 7000; ms = 350"}));
}

TEST_F(SettingsDialogTest, ApplyThenCancelKeepsTheAppliedValues)
{
    form->show();
    type("800", "600", "5000", "300");
    applyButton->click();
    // Typed after Apply and given up by Cancel: neither the parameters nor the file take it over,
    // and the history stays at one line.
    type("900", "900", "9000", "200");
    cancelButton->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(parameters(), (std::vector<std::int32_t>{800, 600, 5000, 300}));
    EXPECT_EQ(settingsKeyLines(), (Lines{"dlinax=800", "dlinay=600", "tim=5000", "ms=300"}));
    EXPECT_EQ(fileLines(storage::HistoryFileName).size(), 1u);

    // Showing again fills the boxes from the parameters, so the abandoned 900 is gone.
    form->show();
    EXPECT_EQ(widthEdit->text(), "800");
}

TEST_F(SettingsDialogTest, EnterInAnEditBoxActsAsOk)
{
    showActive();
    heightEdit->setFocus();
    type("700", "450", "4000", "250");
    // Return in a box reaches the default button. The single history line below shows that the
    // values were taken over once, not twice.
    QTest::keyClick(heightEdit, Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(parameters(), (std::vector<std::int32_t>{700, 450, 4000, 250}));
    EXPECT_EQ(fileLines(storage::HistoryFileName).size(), 1u);
}

TEST_F(SettingsDialogTest, TheCloseBoxTakesNothingOver)
{
    showActive();
    type("800", "600", "5000", "300");
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(parameters(), (std::vector<std::int32_t>{600, 500, 7000, 350}));
    // Compared without value_or, so the file must exist and be empty; a file that is gone would
    // not equal "".
    EXPECT_EQ(bytesOf(storage::HistoryFileName), "");
}

TEST_F(SettingsDialogTest, ANumberBeyondSixtyFourBitsStopsTheApplyStepThere)
{
    form->show();
    const std::string settingsBefore = bytesOf(storage::SettingsFileName).value_or("");
    // The boxes are read in order and bounded afterwards. The width is already stored as 50 when
    // the height fails, so it stays below 400, while the delay, the limit, the settings file and
    // the history are not reached.
    type("50", "99 999 999 999 999 999 999", "5000", "300");
    okButton->click();
    // The message quotes the number with its spaces already removed. The form stays open, so the
    // entry can be corrected.
    EXPECT_EQ(errors, (std::vector<std::string>{"'99999999999999999999' is not a valid integer value"}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(parameters(), (std::vector<std::int32_t>{50, 500, 7000, 350}));
    EXPECT_EQ(bytesOf(storage::SettingsFileName), settingsBefore);
    EXPECT_EQ(bytesOf(storage::HistoryFileName), "");
}

// One line under the fields says when the typed field would not fit the game
// window's screen; the dialog grows by that line only while it shows. The
// field is judged as it would be taken over, within the ranges, which stay.
TEST_F(SettingsDialogTest, ALineSaysWhenTheFieldWillNotFitTheScreen)
{
    // A game window's screen that holds fields up to 1000 x 700.
    std::vector<std::pair<int, int>> asked;
    // Stands in for the game window's answer and notes each size it is asked about, so the test
    // can see which numbers the form passes on.
    form->setFieldFits([&asked](int width, int height) {
        asked.emplace_back(width, height);
        return width <= 1000 && height <= 700;
    });
    // Said at once when the dialog opens on a field that does not fit.
    settings->setParameters({1200, 1200, 7000, 350});
    showActive();
    // Looked up here because the fixture does not keep this label; the cases below follow the same
    // one as it appears and disappears.
    auto* note = child<QLabel>("fitNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_GT(form->clientHeight(), 114);
    // The judged pair is the typed size after bounding: "5000" is asked about as 1200, and both
    // "1" and an empty box as 400. The limits of 1000 and 700 still count as fitting.
    const struct {
        const char* row;
        const char* width;
        const char* height;
        bool fits;
        std::pair<int, int> judged;
    } cases[] = {
        {"the default field", "600", "500", true, {600, 500}},
        {"too wide", "1200", "500", false, {1200, 500}},
        {"too tall", "600", "800", false, {600, 800}},
        {"at the edge", "1000", "700", true, {1000, 700}},
        {"beyond the range: taken as 1200", "5000", "500", false, {1200, 500}},
        {"below the range: taken as 400", "1", "1", true, {400, 400}},
        {"not a number yet", "", "500", true, {400, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        widthEdit->setText(QString::fromUtf8(c.width));
        heightEdit->setText(QString::fromUtf8(c.height));
        ASSERT_FALSE(asked.empty());
        // Width and height are set one after the other, so an earlier question may pair the new
        // width with the old height. Only the last one is about the whole row.
        EXPECT_EQ(asked.back(), c.judged);
        EXPECT_EQ(note->isVisible(), !c.fits);
        // With the note hidden there is no position or text to check, only that the form has
        // shrunk back.
        if (c.fits) {
            EXPECT_EQ(form->clientHeight(), 114) << "the designed size";
            continue;
        }
        EXPECT_EQ(note->text(), QString::fromUtf8("Окно с таким полем не поместится на этом экране"));
        // One line under the buttons, whole in the dialog.
        EXPECT_GT(note->y(), okButton->geometry().bottom());
        EXPECT_LE(note->geometry().bottom(), form->clientHeight());
        // The text must fit the label's width, and a height below two line spacings shows that it
        // has not wrapped.
        EXPECT_LE(QFontMetricsF(note->font()).horizontalAdvance(note->text()), note->width());
        EXPECT_LT(note->height(), 2 * QFontMetricsF(note->font()).lineSpacing());
    }
    // The ranges stay: 1200 x 1200 is taken over though it will not fit.
    type("1200", "1200", "7000", "350");
    EXPECT_TRUE(note->isVisible());
    // The note only informs: OK is not blocked, and the size is taken over as typed.
    okButton->click();
    EXPECT_EQ(parameters(), (std::vector<std::int32_t>{1200, 1200, 7000, 350}));
}

TEST_F(SettingsDialogTest, WithoutAGameWindowNoLineIsShown)
{
    // No setFieldFits call here, so the form has nobody to ask. The label still exists, as child()
    // checks, but stays hidden even for the largest field, and the form keeps its designed height.
    showActive();
    type("1200", "1200", "7000", "350");
    EXPECT_FALSE(child<QLabel>("fitNote")->isVisible());
    EXPECT_EQ(form->clientHeight(), 114);
}

}  // namespace
