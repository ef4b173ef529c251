#include "ui/display_time.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#include "platform/event_time.h"

#if TIRZELYA_XCB
#include <xcb/damage.h>
#include <xcb/sync.h>

#include "ui/xcb_connection.h"
#endif

namespace ui {
namespace {

#if TIRZELYA_XCB

using xcb::Reply;

std::optional<std::uint32_t> findServerTimeCounter(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* sync = xcb_get_extension_data(connection, &xcb_sync_id);
    if (!sync || !sync->present)
        return std::nullopt;
    const Reply<xcb_sync_initialize_reply_t> version(xcb_sync_initialize_reply(
        connection, xcb_sync_initialize(connection, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION), nullptr));
    if (!version)
        return std::nullopt;
    const Reply<xcb_sync_list_system_counters_reply_t> list(
        xcb_sync_list_system_counters_reply(connection, xcb_sync_list_system_counters(connection), nullptr));
    if (!list)
        return std::nullopt;
    return systemCounterNamed(reinterpret_cast<const std::uint8_t*>(list.get() + 1), std::size_t{list->length} * 4,
                              list->counters_len, "SERVERTIME");
}

// The event type of the Damage extension's DamageNotify, once the extension
// has agreed on a version (its requests are refused before).
std::optional<std::uint8_t> findDamageNotifyType(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damage || !damage->present)
        return std::nullopt;
    const Reply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    if (!version)
        return std::nullopt;
    return static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
}

#endif

bool reportWanted()
{
    static const bool wanted = qEnvironmentVariableIsSet("TIRZELYA_TIMING_REPORT");
    return wanted;
}

}  // namespace

std::optional<std::uint32_t> systemCounterNamed(const std::uint8_t* entries, std::size_t size, std::uint32_t count,
                                                std::string_view name)
{
    // Each entry: the counter, its resolution, the name's length and the
    // name, padded as a whole to four bytes (libxcb's iterator pads only the
    // name, and misreads every entry after the first).
    constexpr std::size_t Header = 14;
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < count && at + Header <= size; ++i) {
        std::uint32_t counter = 0;
        std::uint16_t nameLength = 0;
        std::memcpy(&counter, entries + at, sizeof counter);
        std::memcpy(&nameLength, entries + at + 12, sizeof nameLength);
        if (at + Header + nameLength > size)
            break;
        if (std::string_view(reinterpret_cast<const char*>(entries + at + Header), nameLength) == name)
            return counter;
        at += (Header + nameLength + 3) / 4 * 4;
    }
    return std::nullopt;
}

std::optional<platform::SteadyTime> steadyOfPresented(const PresentedTime& presented, std::uint32_t clockId,
                                                      platform::SteadyTime notBefore, platform::SteadyTime now)
{
#ifdef __linux__
    // std::chrono::steady_clock reads CLOCK_MONOTONIC here, from the same
    // origin the compositor counts from.
    if (clockId != CLOCK_MONOTONIC)
        return std::nullopt;
#else
    Q_UNUSED(clockId);
    return std::nullopt;
#endif
    // Later than any real presentation: nothing to unwrap, only to check.
    constexpr std::uint64_t MaxSeconds = std::uint64_t{1} << 32;
    if (presented.seconds >= MaxSeconds || presented.nanoseconds >= 1'000'000'000)
        return std::nullopt;
    const platform::SteadyTime at(std::chrono::duration_cast<platform::SteadyClock::duration>(
        std::chrono::seconds(presented.seconds) + std::chrono::nanoseconds(presented.nanoseconds)));
    if (at < notBefore || at > now)
        return std::nullopt;
    return at;
}

DisplayTime::DisplayTime(std::chrono::milliseconds presentationWait) : m_presentationWait(presentationWait)
{
    m_pressTimer.setSingleShot(true);
    QObject::connect(&m_pressTimer, &QTimer::timeout, &m_pressTimer, [this] { releasePress(); });
}

DisplayTime::~DisplayTime() { stopWatching(); }

void DisplayTime::paintComing(const QWidget& widget, const QRect& area, platform::SteadyTime roundStart)
{
    m_roundStart = roundStart;
    m_drawn.reset();
    m_presentationAwaited = false;
    m_frameAwaited = false;
    m_frameShown.reset();
    // A press held for an earlier round's red square no longer counts.
    m_heldPress = nullptr;
    m_pressTimer.stop();
    askPresentation(widget, roundStart);
#if TIRZELYA_XCB
    xcb_connection_t* connection = xcb::connection();
    if (!connection)
        return;
    if (!m_extensionsLooked) {
        // Once, at the first red square: a few round trips before its paint,
        // which are not part of any reaction.
        m_extensionsLooked = true;
        m_serverTimeCounter = findServerTimeCounter(connection);
        m_damageNotifyType = findDamageNotifyType(connection);
    }
    const QWidget* native = widget.internalWinId() ? &widget : widget.nativeParentWidget();
    if (!m_damageNotifyType || !native)
        return;
    stopWatching();
    if (!m_filterInstalled) {
        qGuiApp->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    // The window's pixels are the widget's at the device pixel ratio; a
    // pixel more on each side spares the rounding.
    const QRectF inWindow(QRectF(widget.mapTo(native, area.topLeft()), area.size()));
    const qreal ratio = widget.devicePixelRatioF();
    m_areaInWindow = QRectF(inWindow.topLeft() * ratio, inWindow.size() * ratio).toAlignedRect().adjusted(-1, -1, 1, 1);
    // The request goes out ahead of the paint, with it.
    m_damage = xcb_generate_id(connection);
    m_damageCreated = xcb_damage_create(connection, m_damage, static_cast<xcb_window_t>(native->internalWinId()),
                                        XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES)
                          .sequence;
#else
    Q_UNUSED(widget);
    Q_UNUSED(area);
#endif
}

platform::SteadyTime DisplayTime::shown()
{
#if TIRZELYA_XCB
    if (xcb_connection_t* connection = xcb::connection()) {
        if (m_serverTimeCounter) {
            // The server answers after it has carried out the paint sent
            // before; the value is its clock at that moment.
            const Reply<xcb_sync_query_counter_reply_t> value(xcb_sync_query_counter_reply(
                connection, xcb_sync_query_counter(connection, *m_serverTimeCounter), nullptr));
            if (value) {
                // The low 32 bits are the server's millisecond clock itself.
                const platform::StampedMoment at = platform::momentOfStamp(value->counter_value.lo, m_roundStart);
                m_shownSource = at.fromStamp ? ShownSource::ServerTime : ShownSource::RoundTrip;
                return at.at;
            }
        }
        const Reply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        if (focus) {
            m_shownSource = ShownSource::RoundTrip;
            return platform::steadyNow();
        }
    }
#endif
    // Wayland (and offscreen): the paint has been handed over. The
    // compositor's presentation feedback, or its frame callback, when it
    // comes, tells the moment through drawnAt().
    m_shownSource = ShownSource::Handed;
    return platform::steadyNow();
}

std::optional<platform::SteadyTime> DisplayTime::drawnAt(platform::SteadyTime roundStart)
{
    if (m_drawn && m_drawnRoundStart == roundStart) {
        m_shownSource = m_drawnSource;
        return m_drawn;
    }
    if (m_frameShown && m_roundStart == roundStart) {
        m_shownSource = ShownSource::Frame;
        return m_frameShown;
    }
    return std::nullopt;
}

void DisplayTime::askPresentation(const QWidget& widget, platform::SteadyTime roundStart)
{
    if (!m_presentationLooked) {
        // Once, at the first red square, as on X11.
        m_presentationLooked = true;
        m_presentation = WaylandPresentation::forThisDisplay();
    }
    QWindow* window = widget.window()->windowHandle();
    if (!m_presentation || !window)
        return;
    const std::uint32_t clockId = m_presentation->clockId();
    const bool asked = m_presentation->askForNextCommit(
        *window,
        [this, roundStart, clockId](std::optional<PresentedTime> presented) {
            presentationAnswered(roundStart, clockId, presented);
        },
        [this, roundStart](std::uint32_t timeMs) { frameCallbackDone(roundStart, timeMs); });
    if (asked)
        presentationAsked(roundStart);
}

void DisplayTime::presentationAsked(platform::SteadyTime roundStart)
{
    m_roundStart = roundStart;
    m_drawn.reset();
    m_presentationAwaited = true;
    m_frameAwaited = true;
    m_frameShown.reset();
}

void DisplayTime::presentationAnswered(platform::SteadyTime roundStart, std::uint32_t clockId,
                                       std::optional<PresentedTime> presented)
{
    m_presentationMute = false;
    // An answer for an earlier round's red square, or one given up on.
    if (!m_presentationAwaited || roundStart != m_roundStart)
        return;
    m_presentationAwaited = false;
    // A discarded paint, or a moment we cannot place, leaves the moment
    // taken once the paint was handed over.
    const std::optional<platform::SteadyTime> at =
        presented ? steadyOfPresented(*presented, clockId, roundStart, platform::steadyNow()) : std::nullopt;
    if (at) {
        m_drawn = at;
        m_drawnRoundStart = roundStart;
        m_drawnSource = ShownSource::Presented;
    }
    settleHeldPress();
}

void DisplayTime::frameCallbackDone(platform::SteadyTime roundStart, std::uint32_t timeMs)
{
    m_frameMute = false;
    if (!m_frameAwaited || roundStart != m_roundStart)
        return;
    m_frameAwaited = false;
    // The protocol names no clock: the time counts only where it passes the
    // checks a press's stamp passes.
    const platform::StampedMoment at = platform::momentOfStamp(timeMs, roundStart);
    if (at.fromStamp)
        m_frameShown = at.at;
    settleHeldPress();
}

bool DisplayTime::wordAwaited() const
{
    if (m_drawn && m_drawnRoundStart == m_roundStart)
        return false;
    return (m_presentationAwaited && !m_presentationMute) || (m_frameAwaited && !m_frameMute);
}

void DisplayTime::settleHeldPress()
{
    // Decided from the event loop, not from inside Qt's dispatch of the
    // compositor's events.
    if (m_heldPress && !wordAwaited())
        m_pressTimer.start(0);
}

bool DisplayTime::holdPress(platform::SteadyTime roundStart, std::function<void()> decide)
{
    if (m_heldPress && roundStart == m_heldRoundStart)
        return true;
    // A press held for a round since dropped or started anew decides nothing.
    m_heldPress = nullptr;
    m_pressTimer.stop();
    if (roundStart != m_roundStart || !wordAwaited())
        return false;
    m_heldPress = std::move(decide);
    m_heldRoundStart = roundStart;
    m_pressTimer.start(m_presentationWait);
    return true;
}

void DisplayTime::releasePress()
{
    // The wait is over with a word still awaited: what did not answer is
    // not waited for again until it is heard (sway 1.7 on wlroots 0.15's
    // headless backend never answers the feedback, but sends the frame
    // callback). The frame callback's time, if in, stands; else the paint's
    // own moment.
    if (wordAwaited()) {
        m_presentationMute = m_presentationMute || m_presentationAwaited;
        m_frameMute = m_frameMute || m_frameAwaited;
    }
    m_presentationAwaited = false;
    m_frameAwaited = false;
    if (std::function<void()> decide = std::exchange(m_heldPress, nullptr))
        decide();
}

bool DisplayTime::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(result);
#if TIRZELYA_XCB
    if (!m_damage || !m_damageNotifyType || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != *m_damageNotifyType)
        return false;
    const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
    if (notify->damage != m_damage)
        return false;
    // Its creation's report, or other drawing in the window (the status
    // texts are drawn in the same paint).
    if (event->full_sequence == m_damageCreated
        || !m_areaInWindow.intersects(QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height)))
        return true;
    // The server stamps the report with its clock as it draws.
    const platform::StampedMoment at = platform::momentOfStamp(notify->timestamp, m_roundStart);
    if (at.fromStamp) {
        m_drawn = at.at;
        m_drawnRoundStart = m_roundStart;
        m_drawnSource = ShownSource::Drawn;
    }
    stopWatching();
    return true;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}

void DisplayTime::stopWatching()
{
#if TIRZELYA_XCB
    if (!m_damage)
        return;
    if (xcb_connection_t* connection = xcb::connection())
        xcb_damage_destroy(connection, m_damage);
    m_damage = 0;
#endif
}

platform::SteadyTime DisplayTime::pressed(std::uint64_t stamp, platform::SteadyTime notBefore)
{
    // A press held already is the one the report tells of.
    if (m_heldPress && notBefore == m_heldRoundStart)
        return platform::steadyNow();
    // Qt widens the 32-bit stamps of X11 and Wayland; the low bits are the stamp.
    const platform::StampedMoment at = platform::momentOfStamp(static_cast<std::uint32_t>(stamp), notBefore);
    m_pressStamped = at.fromStamp;
    return at.at;
}

void DisplayTime::report(platform::SteadyTime roundStart) const
{
    if (!reportWanted())
        return;
    static constexpr const char* Shown[] = {"presented", "frame", "drawn", "server", "round trip", "handed"};
    // A press before the recolour decides a round whose red square never showed.
    const char* shown = m_roundStart == roundStart ? Shown[static_cast<int>(m_shownSource)] : "not shown";
    std::fprintf(stderr, "timing: press %s, red %s\n", m_pressStamped ? "stamp" : "handled", shown);
}

}  // namespace ui
