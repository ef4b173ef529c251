#include "ui/window_system.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

bool PlatformIs(const char* name)
{
    return QGuiApplication::platformName().startsWith(QLatin1String(name));
}

// The role of a dialog class shown as an ordinary window.
QAccessibleInterface* WindowRole(const QString&, QObject* object)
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

bool WindowSystemAppliesOpacity()
{
    return PlatformIs("xcb") || PlatformIs("windows") || PlatformIs("cocoa");
}

bool WindowSystemPlacesWindows() { return PlatformIs("wayland"); }

QWidget* OwnerWindowOf(const QWidget* dialog)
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

void KeepOverOwner(QWidget* dialog)
{
    if (!WindowSystemPlacesWindows())
        return;
    QWidget* owner = OwnerWindowOf(dialog);
    if (!owner)
        return;
    dialog->winId();
    owner->winId();
    dialog->windowHandle()->setTransientParent(owner->windowHandle());
}

void InstallWindowRoles() { QAccessible::installFactory(WindowRole); }

}  // namespace ui
