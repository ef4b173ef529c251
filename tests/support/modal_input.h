#pragma once
// Driving windows from a test: waiting for a window to take the keyboard,
// acting on a window that Qt runs in a loop of its own, and typing any
// Unicode text as key presses.

#include <functional>
#include <utility>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace testsupport {

// True once the window is the active one, as a shown or activated window
// becomes when the platform has handled it; false after timeoutMs.
inline bool becomesActive(const QWidget* window, int timeoutMs = 2000)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, timeoutMs);
}

// Calls act with the modal window once one other than `over` is showing.
// It polls from the event loop, so act runs inside that window's exec():
// for the dialogs Qt's static functions run (QFileDialog::getSaveFileName).
// Given `over`, it waits only while that window is showing: a window that
// should open above it and never does is then not acted on later.
inline void whenModal(std::function<void(QWidget*)> act, QWidget* over = nullptr)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    const bool bounded = over != nullptr;
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, act = std::move(act), over = QPointer<QWidget>(over), bounded] {
                         if (bounded && (!over || !over->isVisible())) {
                             poll->stop();
                             poll->deleteLater();
                             return;
                         }
                         QWidget* modal = QApplication::activeModalWidget();
                         if (!modal || modal == over || !modal->isVisible())
                             return;
                         poll->stop();
                         poll->deleteLater();
                         act(modal);
                     });
    poll->start();
}

// One key press per character, carrying the character as its text (QTest's
// own keyClicks only knows Latin-1).
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        const auto key = static_cast<Qt::Key>(ch.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(ch), Qt::NoModifier);
    }
}

}  // namespace testsupport
