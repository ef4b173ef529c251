#pragma once
// Driving windows from a test: acting on a modal window from inside its own
// event loop, and typing any Unicode text as key presses.

#include <functional>
#include <utility>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace testsupport {

// Calls act with the modal window once one other than `over` is showing.
// It polls from the event loop, so act runs inside that window's exec().
// Given `over`, it waits only while that window is showing: a window that
// should open above it and never does is then not acted on later.
inline void WhenModal(std::function<void(QWidget*)> act, QWidget* over = nullptr)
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
inline void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        const auto key = static_cast<Qt::Key>(ch.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(ch), Qt::NoModifier);
    }
}

}  // namespace testsupport
