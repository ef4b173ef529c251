#include "common/startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWidget>

#include "ui/key_sequence_watcher.h"
#include "ui/maker_window.h"
#include "platform/keyboard_state.h"

namespace {

// The start-up makes the watcher and feeds it real key events: the sequence
// works before the program has any window of its own.
TEST(Startup, TheWatcherListensToTheKeyboardStateBeforeAnyWindow)
{
    ASSERT_TRUE(QApplication::topLevelWidgets().isEmpty());
    common::CommonStartup();
    ui::KeySequenceWatcher* watcher = ui::StartKeySequenceWatcher();
    ASSERT_NE(watcher, nullptr);
    EXPECT_FALSE(watcher->pollTimer->isActive()) << "no key is held yet";
    EXPECT_EQ(watcher->pollTimer->interval(), ui::WatchIntervalMs);

    int openings = 0;
    ui::SetMakerWindowShowingForTest([&](ui::MakerWindow&) {
        ++openings;
        platform::ClearKeyStates();
    });

    QWidget target;
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&target, &event);
    };
    platform::SetShiftForTest(true);
    press(Qt::Key_A + (common::ArmingKey - 'A'), Qt::ShiftModifier);
    for (int key : common::SequenceKeys) {
        const bool digit = key >= '0' && key <= '9';
        press(key, digit ? Qt::KeypadModifier : Qt::NoModifier);
    }
    // Every key is held at once, so the first tick goes all the way.
    QEventLoop loop;
    QObject::connect(watcher->pollTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(openings, 1);
    ui::SetMakerWindowShowingForTest(nullptr);
    platform::SetShiftForTest(std::nullopt);
}

}  // namespace
