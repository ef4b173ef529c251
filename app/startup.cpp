#include "app/startup.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/problem_report.h"
#include "platform/random.h"
#include "ui/accessibility_bridge.h"
#include "ui/key_sequence_watcher.h"
#include "ui/window_system.h"

namespace app {

namespace {

const char* environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

void reportNoDisplay()
{
    platform::reportOnce("display", noDisplayText(environment("DISPLAY"), environment("WAYLAND_DISPLAY")));
}

// Qt's messages while the platform starts: held until it has started, since
// those before a fatal one only say in English what the one line says.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

struct StartUpMessages {
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
    bool displayUnanswered = false;
};

StartUpMessages& startUpMessages()
{
    static StartUpMessages messages;
    return messages;
}

void passOn(QtMsgType type, const char* category, const QString& text)
{
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    if (QtMessageHandler previous = startUpMessages().previous)
        previous(type, context, text);
}

void passOnHeld()
{
    std::vector<HeldMessage> held = std::move(startUpMessages().held);
    startUpMessages().held.clear();
    for (const HeldMessage& message : held)
        passOn(message.type, message.category.c_str(), message.text);
}

void holdStartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    StartUpMessages& messages = startUpMessages();
    // The xcb and the Wayland plugin say so when the display does not answer.
    if (text.contains(QLatin1String("could not connect to display"))
        || text.contains(QLatin1String("Failed to create wl_display")))
        messages.displayUnanswered = true;
    if (type == QtFatalMsg && messages.displayUnanswered) {
        reportNoDisplay();
        // No abort, no core dump: nothing has run yet that needs ending.
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        passOnHeld();
        passOn(type, context.category, text);
        return;
    }
    messages.held.push_back({type, context.category ? context.category : "", text});
}

}  // namespace

std::string noDisplayText(const char* display, const char* waylandDisplay)
{
    const auto state = [](const char* name, const char* value) {
        return value ? std::string(name) + "=" + value + " не отвечает" : std::string(name) + " не задана";
    };
    return "нет графического сеанса: " + state("DISPLAY", display) + ", " + state("WAYLAND_DISPLAY", waylandDisplay);
}

bool platformNeedsDisplay(const char* platform)
{
    if (!platform || !*platform)
        return true;
    // "wayland;xcb" tries each in turn; a plugin's options follow a colon.
    const std::string name(platform);
    return name.starts_with("xcb") || name.starts_with("wayland");
}

DisplayCheck::DisplayCheck()
{
    if (!platformNeedsDisplay(environment("QT_QPA_PLATFORM")))
        return;
    if (!environment("DISPLAY") && !environment("WAYLAND_DISPLAY")) {
        reportNoDisplay();
        std::exit(1);
    }
    startUpMessages().previous = qInstallMessageHandler(holdStartUpMessage);
    m_watching = true;
}

DisplayCheck::~DisplayCheck() { passed(); }

void DisplayCheck::passed()
{
    if (!m_watching)
        return;
    m_watching = false;
    qInstallMessageHandler(startUpMessages().previous);
    passOnHeld();
}

ui::KeySequenceWatcher& startUp(QApplication& application)
{
    platform::seedRandomFromClock();
    // No critical-error boxes exist on this platform: failing file calls fail at once.
    auto* watcher = new ui::KeySequenceWatcher(&application);
    application.installEventFilter(watcher);
    ui::installWindowRoles();
    // No call on the accessibility bus may bring the program down.
    ui::guardAccessibilityBus();
    return *watcher;
}

bool loadQtTranslations(QApplication& application)
{
    auto* translator = new QTranslator(&application);
    // The interface is Russian whatever the user's locale.
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

}  // namespace app
