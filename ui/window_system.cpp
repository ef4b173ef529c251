#include "ui/window_system.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

bool platformIs(const char* name) { return QGuiApplication::platformName().startsWith(QLatin1String(name)); }

// The role of a dialog class shown as an ordinary window.
QAccessibleInterface* windowRole(const QString&, QObject* object)
{
    auto* dialog = qobject_cast<QDialog*>(object);
    if (!dialog || !dialog->isWindow())
        return nullptr;
    const Qt::WindowType type = dialog->windowType();
    if (type != Qt::Window && type != Qt::SplashScreen)
        return nullptr;
    return new QAccessibleWidget(dialog, QAccessible::Window);
}

}  // namespace

bool windowSystemAppliesOpacity() { return platformIs("xcb") || platformIs("windows") || platformIs("cocoa"); }

bool windowSystemPlacesWindows() { return platformIs("wayland"); }

QWidget* ownerWindowOf(const QWidget* dialog)
{
    QWidget* active = QApplication::activeWindow();
    if (active && active != dialog)
        return active;
    QWidget* owner = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == dialog || !window->isVisible() || !window->isWindow() || window->windowType() == Qt::Popup
            || window->windowType() == Qt::ToolTip)
            continue;
        if (owner)
            return nullptr;
        owner = window;
    }
    return owner;
}

void keepOverOwner(QWidget* dialog)
{
    if (!windowSystemPlacesWindows())
        return;
    QWidget* owner = ownerWindowOf(dialog);
    if (!owner)
        return;
    dialog->winId();
    owner->winId();
    dialog->windowHandle()->setTransientParent(owner->windowHandle());
}

void installWindowRoles() { QAccessible::installFactory(windowRole); }

}  // namespace ui
