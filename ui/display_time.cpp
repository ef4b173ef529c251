#include "ui/display_time.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QGuiApplication>
#include <QtGlobal>

#include "platform/event_time.h"

#if TIRZELYA_XCB_SYNC
#include <xcb/sync.h>
#include <xcb/xcb.h>
#endif

namespace ui {
namespace {

#if TIRZELYA_XCB_SYNC

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* XConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

std::optional<std::uint32_t> FindServerTimeCounter(xcb_connection_t* connection)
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
    return SystemCounterNamed(reinterpret_cast<const std::uint8_t*>(list.get() + 1),
                              std::size_t{list->length} * 4, list->counters_len, "SERVERTIME");
}

#endif

bool ReportWanted()
{
    static const bool wanted = qEnvironmentVariableIsSet("TIRZELYA_TIMING_REPORT");
    return wanted;
}

}  // namespace

std::optional<std::uint32_t> SystemCounterNamed(const std::uint8_t* entries, std::size_t size, std::uint32_t count,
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

platform::SteadyTime DisplayTime::shown(platform::SteadyTime notBefore)
{
#if TIRZELYA_XCB_SYNC
    if (xcb_connection_t* connection = XConnection()) {
        if (!m_serverTimeCounter)
            m_serverTimeCounter = FindServerTimeCounter(connection);
        if (const std::optional<std::uint32_t> counter = *m_serverTimeCounter) {
            // The server answers after it has carried out the paint sent
            // before; the value is its clock at that moment.
            const Reply<xcb_sync_query_counter_reply_t> value(
                xcb_sync_query_counter_reply(connection, xcb_sync_query_counter(connection, *counter), nullptr));
            if (value) {
                // The low 32 bits are the server's millisecond clock itself.
                const platform::StampedMoment at = platform::MomentOfStamp(value->counter_value.lo, notBefore);
                m_shownSource = at.fromStamp ? ShownSource::ServerTime : ShownSource::RoundTrip;
                return at.at;
            }
        }
        const Reply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        if (focus) {
            m_shownSource = ShownSource::RoundTrip;
            return platform::SteadyNow();
        }
    }
#else
    Q_UNUSED(notBefore);
#endif
    // Wayland (and offscreen): the paint has been handed over; the nearest
    // moment the platform's public interface gives, since the frame
    // presentation feedback is not exposed through Qt.
    m_shownSource = ShownSource::Handed;
    return platform::SteadyNow();
}

platform::SteadyTime DisplayTime::pressed(std::uint64_t stamp, platform::SteadyTime notBefore)
{
    // Qt widens the 32-bit stamps of X11 and Wayland; the low bits are the stamp.
    const platform::StampedMoment at = platform::MomentOfStamp(static_cast<std::uint32_t>(stamp), notBefore);
    m_pressStamped = at.fromStamp;
    return at.at;
}

void DisplayTime::report() const
{
    if (!ReportWanted())
        return;
    static constexpr const char* Shown[] = {"server", "round trip", "handed"};
    std::fprintf(stderr, "timing: press %s, red %s\n", m_pressStamped ? "stamp" : "handled",
                 Shown[static_cast<int>(m_shownSource)]);
}

}  // namespace ui
