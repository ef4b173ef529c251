#include "platform/error_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/application.h"
#include "platform/qt_text.h"

namespace platform {
namespace {
std::function<void(const std::string&)>& Handler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}
}  // namespace

void ShowErrorBox(const std::string& message)
{
    if (Handler()) {
        Handler()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), ToQt(ApplicationTitle()), ToQt(message));
}

void SetErrorBoxHandler(std::function<void(const std::string&)> handler) { Handler() = std::move(handler); }

}  // namespace platform
