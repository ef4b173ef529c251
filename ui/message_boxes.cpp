#include "ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/application.h"
#include "platform/error_box.h"
#include "platform/qt_text.h"
#include "ui/fixed_window.h"

namespace ui {

void installErrorBox()
{
    platform::setErrorBoxHandler([](const std::string& message) {
        QMessageBox::critical(QApplication::activeWindow(), platform::toQt(platform::ApplicationTitle),
                              platform::toQt(message));
    });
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
    if (from)
        QObject::connect(from, &QObject::destroyed, box, [box] { delete box; });
    openModal(*box, from);
}

}  // namespace ui
