#include "common/common_unit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWidget>

#include "common/maker_window.h"
#include "platform/keyboard_state.h"

namespace {

// The start-up makes the watcher and feeds it real key events: the sequence
// works before the program has any window of its own.
TEST(CommonStartup, StartsTheWatcherOnTheKeyboardState)
{
    ASSERT_TRUE(QApplication::topLevelWidgets().isEmpty());
    common::CommonStartup();
    ASSERT_NE(common::KeySequenceWatcher, nullptr);
    EXPECT_TRUE(common::KeySequenceWatcher->WatcherTimer->isActive());
    EXPECT_EQ(common::KeySequenceWatcher->WatcherTimer->interval(), common::WatchIntervalMs);

    int openings = 0;
    common::SetMakerWindowShowing([&](common::tFotoAutor&) {
        ++openings;
        platform::ClearKeyStates();
    });

    QWidget target;
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&target, &event);
    };
    platform::SetTestShift(true);
    press(Qt::Key_A + (common::ArmingKey - 'A'), Qt::ShiftModifier);
    for (int key : common::SequenceKeys) {
        const bool digit = key >= '0' && key <= '9';
        press(key, digit ? Qt::KeypadModifier : Qt::NoModifier);
    }
    // Every key is held at once, so the first tick goes all the way.
    QEventLoop loop;
    QObject::connect(common::KeySequenceWatcher->WatcherTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(openings, 1);
    common::SetMakerWindowShowing(nullptr);
    platform::SetTestShift(std::nullopt);
}

}  // namespace
