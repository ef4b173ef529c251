#include "app/startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "support/modal_input.h"
#include "ui/key_sequence_watcher.h"
#include "ui/maker_window.h"

namespace {

// The start-up installs the watcher on the application: the sequence works
// before the program has any window of its own.
TEST(Startup, TheWatcherHearsTheKeysBeforeAnyWindow)
{
    ASSERT_TRUE(QApplication::topLevelWidgets().isEmpty());
    ui::KeySequenceWatcher& watcher = app::StartUp(*qApp);
    EXPECT_EQ(watcher.parent(), qApp);

    int openings = 0;
    testsupport::WhenModal([&](QWidget* modal) {
        openings += qobject_cast<ui::MakerWindow*>(modal) != nullptr;
        modal->close();
    });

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
    EXPECT_TRUE(QTest::qWaitFor([&] { return openings == 1 && !watcher.sequence().suspended(); }));
    EXPECT_EQ(openings, 1);
}

}  // namespace
