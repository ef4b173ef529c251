/*
 * Builds modal boxes on the heap that delete themselves once finished; opening one does not wait
 * for the answer, so whatever must follow hangs on its finished signal.
 */
#include "ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/application.h"
#include "platform/error_box.h"
#include "platform/qt_text.h"
#include "ui/fixed_window.h"

namespace ui {

namespace {

QMessageBox* errorBox(const std::string& message)
{
    auto* box = new QMessageBox(QMessageBox::Critical, platform::toQt(platform::ApplicationTitle),
                                platform::toQt(message), QMessageBox::Ok, QApplication::activeWindow());
    box->setObjectName(QStringLiteral("errorBox"));
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    return box;
}

}  // namespace

void installErrorBox()
{
    platform::setErrorBoxHandler([](const std::string& message) { openModal(*errorBox(message)); });
}

// Works through the list by calling itself from each box's finished signal: for {A, B}, A opens
// with {B} captured, closing it opens B with an empty list, and closing B reaches the empty
// branch, which runs `then`.
void showErrorBoxes(std::vector<std::string> messages, std::function<void()> then)
{
    if (messages.empty()) {
        if (then)
            then();
        return;
    }
    QMessageBox* box = errorBox(messages.front());
    messages.erase(messages.begin());
    QObject::connect(box, &QDialog::finished, box,
                     [messages = std::move(messages), then = std::move(then)] { showErrorBoxes(messages, then); });
    openModal(*box);
}

void showMessageBox(const std::string& title, const std::string& text, QWidget* from)
{
    auto* box = new QMessageBox;
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(platform::toQt(title.empty() ? platform::ApplicationTitle : title));
    box->setTextFormat(Qt::PlainText);
    box->setText(platform::toQt(text));
    box->setStandardButtons(QMessageBox::Ok);
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    // The box has no parent, so it is deleted here along with `from`; box as the context drops the
    // connection if the box goes first.
    if (from)
        QObject::connect(from, &QObject::destroyed, box, [box] { delete box; });
    openModal(*box, from);
}

}  // namespace ui
