#include "app/startup.h"

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include "ui/key_sequence_watcher.h"
#include "ui/maker_window.h"

namespace {

// The start-up installs the watcher on the application: the sequence works
// before the program has any window of its own.
TEST(Startup, TheWatcherHearsTheKeysBeforeAnyWindow)
{
    ASSERT_TRUE(QApplication::topLevelWidgets().isEmpty());
    ui::KeySequenceWatcher& watcher = app::startUp(*qApp);
    EXPECT_EQ(watcher.parent(), qApp);

    QWidget target;
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&target, &event);
    };
    press(Qt::Key_Shift, Qt::NoModifier);
    press(Qt::Key_A + (ui::ArmingKey - 'A'), Qt::ShiftModifier);
    for (ui::KeySymbol key : ui::SequenceKeys) {
        const bool digit = key >= '0' && key <= '9';
        press(key, digit ? Qt::KeypadModifier : Qt::NoModifier);
    }
    // Every key is held at once, so the last press completes the sequence.
    EXPECT_TRUE(watcher.sequence().suspended());
    ui::MakerWindow* window = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        window = qobject_cast<ui::MakerWindow*>(QApplication::activeModalWidget());
        return window != nullptr;
    }));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(watcher.sequence().suspended()) << "while the window is open";
    window->close();
    EXPECT_FALSE(watcher.sequence().suspended());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Qt's own texts read Russian: the standard buttons and the context menu
// of every text box.
TEST(Startup, QtSpeaksRussian)
{
    ASSERT_TRUE(app::loadQtTranslations(*qApp));
    EXPECT_EQ(QApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("Отмена"));
    QLineEdit edit(QStringLiteral("текст"));
    edit.selectAll();
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text().section(u'\t', 0, 0);  // without the shortcut
    EXPECT_TRUE(texts.contains(QString::fromUtf8("&Копировать"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("&Copy")));
}

}  // namespace

// Without a display the one line names both variables: unset, or set and
// not answering.
TEST(Startup, NoDisplayIsOneLineNamingBothVariables)
{
    const struct {
        const char* display;
        const char* waylandDisplay;
        const char* line;
    } cases[] = {
        {nullptr, nullptr, "нет графического сеанса: DISPLAY не задана, WAYLAND_DISPLAY не задана"},
        {":5", nullptr, "нет графического сеанса: DISPLAY=:5 не отвечает, WAYLAND_DISPLAY не задана"},
        {":5", "wayland-1", "нет графического сеанса: DISPLAY=:5 не отвечает, WAYLAND_DISPLAY=wayland-1 не отвечает"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::noDisplayText(c.display, c.waylandDisplay), c.line);
}

TEST(Startup, OnlyTheXAndWaylandPlatformsNeedADisplay)
{
    const struct {
        const char* platform;
        bool needs;
    } cases[] = {
        {nullptr, true},       {"", true},           {"xcb", true},      {"wayland", true},
        {"wayland;xcb", true}, {"offscreen", false}, {"minimal", false}, {"vnc:size=800x600", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::platformNeedsDisplay(c.platform), c.needs) << (c.platform ? c.platform : "(unset)");
}
