#include "ui/x11_display_time.h"

#include <cstring>
#include <string_view>
#include <utility>

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>

#include "platform/event_time.h"
#include "ui/x11_window_system.h"

#if TIRZELYA_X11
#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/present.h>
#include <xcb/shape.h>
#include <xcb/sync.h>

#include "ui/xcb_connection.h"
#endif

namespace ui {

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

std::optional<platform::SteadyTime> steadyOfUst(std::uint64_t ust, platform::SteadyTime notBefore,
                                                platform::SteadyTime now)
{
#ifdef __linux__
    // The X server's GetTimeInMicros reads CLOCK_MONOTONIC, the clock of
    // std::chrono::steady_clock here.
    constexpr std::uint64_t MaxMicroseconds = (std::uint64_t{1} << 32) * 1'000'000;
    if (ust == 0 || ust >= MaxMicroseconds)
        return std::nullopt;
    const platform::SteadyTime at(
        std::chrono::duration_cast<platform::SteadyClock::duration>(std::chrono::microseconds(ust)));
    if (at < notBefore || at > now)
        return std::nullopt;
    return at;
#else
    Q_UNUSED(ust);
    Q_UNUSED(notBefore);
    Q_UNUSED(now);
    return std::nullopt;
#endif
}

#if TIRZELYA_X11

using xcb::Reply;

namespace {

constexpr std::uint8_t GenericEvent = 35;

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

// The major opcode of the Present extension, whose events come as generic
// events carrying it, once it has agreed on a version.
std::optional<std::uint8_t> findPresentOpcode(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(connection, &xcb_present_id);
    if (!present || !present->present)
        return std::nullopt;
    const Reply<xcb_present_query_version_reply_t> version(xcb_present_query_version_reply(
        connection, xcb_present_query_version(connection, XCB_PRESENT_MAJOR_VERSION, XCB_PRESENT_MINOR_VERSION),
        nullptr));
    if (!version)
        return std::nullopt;
    return present->major_opcode;
}

bool compositeAvailable(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(connection, &xcb_composite_id);
    if (!composite || !composite->present)
        return false;
    const Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(
        connection, xcb_composite_query_version(connection, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION),
        nullptr));
    // The overlay window came with version 0.3.
    return version && (version->major_version > 0 || version->minor_version >= 3);
}

// How many of the overlay window's children (mutter's stage) are watched
// besides it.
constexpr int MaxOverlayChildren = 4;

}  // namespace

struct X11DisplayTime::Extensions {
    std::optional<std::uint32_t> serverTimeCounter;
    std::optional<std::uint8_t> damageNotifyType;
    std::optional<std::uint8_t> presentOpcode;
    bool composite = false;
    bool shape = false;
};

std::unique_ptr<X11DisplayTime> X11DisplayTime::forThisDisplay(Shown shown, std::function<void()> compositorChanged)
{
    xcb_connection_t* connection = xcb::connection();
    if (!connection)
        return nullptr;
    std::unique_ptr<X11DisplayTime> display(new X11DisplayTime(std::move(shown), std::move(compositorChanged)));
    Extensions& extensions = *display->m_extensions;
    extensions.serverTimeCounter = findServerTimeCounter(connection);
    extensions.damageNotifyType = findDamageNotifyType(connection);
    extensions.presentOpcode = findPresentOpcode(connection);
    extensions.composite = compositeAvailable(connection);
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    extensions.shape = shape && shape->present;
    qGuiApp->installNativeEventFilter(display.get());
    return display;
}

X11DisplayTime::X11DisplayTime(Shown shown, std::function<void()> compositorChanged)
    : m_shown(std::move(shown)), m_compositorChanged(std::move(compositorChanged)),
      m_extensions(std::make_unique<Extensions>()), m_compositor(new X11CompositorSelection(qGuiApp))
{
    QObject::connect(m_compositor, &X11CompositorSelection::ownerChanged, m_compositor,
                     [this](std::uint32_t) { onCompositorChanged(); });
}

X11DisplayTime::~X11DisplayTime()
{
    stopWatching();
    releaseOverlay();
    delete m_compositor;
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

void X11DisplayTime::paintComing(const QWidget& widget, const QRect& area, platform::SteadyTime notBefore)
{
    stopWatching();
    xcb_connection_t* connection = xcb::connection();
    const QWidget* native = widget.internalWinId() ? &widget : widget.nativeParentWidget();
    if (!connection || !m_extensions->damageNotifyType || !native)
        return;
    m_roundStart = notBefore;
    m_paintSent = std::max(notBefore, platform::steadyNow());
    // The window's pixels are the widget's at the device pixel ratio; a
    // pixel more on each side spares the rounding.
    const qreal ratio = widget.devicePixelRatioF();
    const auto inPixels = [ratio](const QRectF& rect) {
        return QRectF(rect.topLeft() * ratio, rect.size() * ratio).toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    m_areaInWindow = inPixels(QRectF(widget.mapTo(native, area.topLeft()), area.size()));
    m_areaOnScreen = inPixels(QRectF(widget.mapToGlobal(area.topLeft()), area.size()));
    m_windowDamage = xcb_generate_id(connection);
    m_windowDamageCreated =
        xcb_damage_create(connection, m_windowDamage, static_cast<xcb_window_t>(native->internalWinId()),
                          XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES)
            .sequence;
    if (!m_compositor->owner() || !m_compositor->root())
        return;
    takeOverlay();
    watchPresentations(true);
    m_presentationAwaited = !m_presentEvents.empty();
    m_rootDamage = xcb_generate_id(connection);
    m_rootDamageCreated =
        xcb_damage_create(connection, m_rootDamage, m_compositor->root(), XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES)
            .sequence;
    m_compositorAwaited = true;
}

bool X11DisplayTime::compositorWordComing() const { return m_compositorAwaited; }

std::optional<X11DisplayTime::Moment> X11DisplayTime::afterPaint(platform::SteadyTime notBefore)
{
    xcb_connection_t* connection = xcb::connection();
    if (!connection)
        return std::nullopt;
    if (m_extensions->serverTimeCounter) {
        // The server answers after it has carried out the paint sent
        // before; the value is its clock at that moment.
        const Reply<xcb_sync_query_counter_reply_t> value(xcb_sync_query_counter_reply(
            connection, xcb_sync_query_counter(connection, *m_extensions->serverTimeCounter), nullptr));
        if (value) {
            // The low 32 bits are the server's millisecond clock itself.
            const platform::StampedMoment at = platform::momentOfStamp(value->counter_value.lo, notBefore);
            return Moment{at.fromStamp ? ShownSource::ServerTime : ShownSource::RoundTrip, at.at};
        }
    }
    const Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!focus)
        return std::nullopt;
    return Moment{ShownSource::RoundTrip, platform::steadyNow()};
}

void X11DisplayTime::stopWatching()
{
    m_compositorAwaited = false;
    m_presentationAwaited = false;
    xcb_connection_t* connection = xcb::connection();
    if (m_windowDamage && connection)
        xcb_damage_destroy(connection, m_windowDamage);
    m_windowDamage = 0;
    if (m_rootDamage && connection)
        xcb_damage_destroy(connection, m_rootDamage);
    m_rootDamage = 0;
    // Between red squares the compositor's frames wake nothing.
    watchPresentations(false);
}

void X11DisplayTime::takeOverlay()
{
    if ((m_overlay && m_overlayOwner == m_compositor->owner()) || m_overlayRefusedFor == m_compositor->owner())
        return;
    releaseOverlay();
    xcb_connection_t* connection = xcb::connection();
    if (!connection || !m_extensions->composite || !m_extensions->presentOpcode || !m_extensions->shape)
        return;
    // The compositor holds it already: taking it maps nothing new.
    const Reply<xcb_composite_get_overlay_window_reply_t> overlay(xcb_composite_get_overlay_window_reply(
        connection, xcb_composite_get_overlay_window(connection, m_compositor->root()), nullptr));
    if (!overlay)
        return;
    m_overlay = overlay->overlay_win;
    m_overlayOwner = m_compositor->owner();
    m_compositorPresents = false;
    // A compositor that draws into it lets input through it: its input
    // shape is empty. Otherwise the window was made and mapped just now,
    // over the whole desktop, for a compositor that does not use it; it
    // goes back at once, and is not taken again for that compositor.
    const Reply<xcb_shape_get_rectangles_reply_t> input(xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, m_overlay, XCB_SHAPE_SK_INPUT), nullptr));
    if (!input || input->rectangles_len != 0) {
        const std::uint32_t owner = m_overlayOwner;
        releaseOverlay();
        m_overlayRefusedFor = owner;
    }
}

void X11DisplayTime::releaseOverlay()
{
    watchPresentations(false);
    if (!m_overlay)
        return;
    if (xcb_connection_t* connection = xcb::connection())
        xcb_composite_release_overlay_window(connection, m_compositor->root());
    m_overlay = 0;
    m_overlayOwner = 0;
    m_compositorPresents = false;
}

void X11DisplayTime::watchPresentations(bool on)
{
    xcb_connection_t* connection = xcb::connection();
    if (!connection)
        return;
    if (!on) {
        // A mask of nothing ends each selection.
        for (const auto& [window, event] : m_presentEvents)
            xcb_present_select_input(connection, event, window, 0);
        m_presentEvents.clear();
        return;
    }
    if (!m_overlay || !m_presentEvents.empty())
        return;
    std::vector<std::uint32_t> windows{m_overlay};
    // mutter presents to a child of the overlay window, its stage.
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, m_overlay), nullptr));
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count && i < MaxOverlayChildren; ++i)
            windows.push_back(children[i]);
    }
    for (const std::uint32_t window : windows) {
        const std::uint32_t event = xcb_generate_id(connection);
        xcb_present_select_input(connection, event, window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
        m_presentEvents.emplace_back(window, event);
    }
}

bool X11DisplayTime::redShown() const
{
    xcb_connection_t* connection = xcb::connection();
    if (!connection || !m_overlay)
        return true;
    // The overlay window covers the screen from its corner.
    const QPoint centre = m_areaOnScreen.center();
    const Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_overlay, static_cast<std::int16_t>(centre.x()),
                      static_cast<std::int16_t>(centre.y()), 1, 1, ~0u),
        nullptr));
    if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) < 4
        || xcb_get_setup(connection)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return true;
    // Blue, green, red in the pixel's low bytes.
    const std::uint8_t* pixel = xcb_get_image_data(image.get());
    return pixel[2] >= 0xC0 && pixel[1] <= 0x40 && pixel[0] <= 0x40;
}

void X11DisplayTime::onCompositorChanged()
{
    // Another compositor, or none: the overlay window goes back at once,
    // and a press held for the old one's word is decided.
    stopWatching();
    releaseOverlay();
    if (m_compositorChanged)
        m_compositorChanged();
}

bool X11DisplayTime::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;

    if (type == GenericEvent && m_extensions->presentOpcode && !m_presentEvents.empty()) {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension != *m_extensions->presentOpcode || generic->event_type != XCB_PRESENT_COMPLETE_NOTIFY)
            return false;
        const auto* complete = reinterpret_cast<const xcb_present_complete_notify_event_t*>(event);
        bool ours = false;
        for (const auto& [window, id] : m_presentEvents)
            ours = ours || id == complete->event;
        if (!ours || complete->kind != XCB_PRESENT_COMPLETE_KIND_PIXMAP)
            return ours;
        m_compositorPresents = true;
        // The first frame presented after the paint went out shows it;
        // it is taken even after the drawing onto the root was, while no
        // completion had told that this compositor presents.
        if (m_presentationAwaited && redShown()) {
            if (const std::optional<platform::SteadyTime> at =
                    steadyOfUst(complete->ust, m_paintSent, platform::steadyNow())) {
                m_presentationAwaited = false;
                m_compositorAwaited = false;
                watchPresentations(false);
                m_shown(ShownSource::Presented, *at, true);
            }
        }
        return true;
    }

    if (!m_extensions->damageNotifyType || type != *m_extensions->damageNotifyType)
        return false;
    const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
    const QRect drawn(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
    if (m_windowDamage && notify->damage == m_windowDamage) {
        // Its creation's report, or other drawing in the window (the status
        // texts are drawn in the same paint).
        if (event->full_sequence == m_windowDamageCreated || !m_areaInWindow.intersects(drawn))
            return true;
        // The server stamps the report with its clock as it draws.
        const platform::StampedMoment at = platform::momentOfStamp(notify->timestamp, m_roundStart);
        xcb_damage_destroy(xcb::connection(), m_windowDamage);
        m_windowDamage = 0;
        if (at.fromStamp)
            m_shown(ShownSource::Window, at.at, false);
        return true;
    }
    if (m_rootDamage && notify->damage == m_rootDamage) {
        if (event->full_sequence == m_rootDamageCreated || !m_areaOnScreen.intersects(drawn) || !redShown())
            return true;
        // Its milliseconds are truncated: the paint's own one counts.
        const platform::StampedMoment at = platform::momentOfStamp(
            notify->timestamp, std::max(m_roundStart, m_paintSent - std::chrono::milliseconds(1)));
        xcb_damage_destroy(xcb::connection(), m_rootDamage);
        m_rootDamage = 0;
        // A compositor that presents through Present tells better: its
        // completion follows.
        const bool last = !m_compositorPresents;
        if (last)
            m_compositorAwaited = false;
        if (at.fromStamp)
            m_shown(ShownSource::Composed, at.at, last);
        return true;
    }
    return false;
}

#else

struct X11DisplayTime::Extensions {};

std::unique_ptr<X11DisplayTime> X11DisplayTime::forThisDisplay(Shown /*shown*/,
                                                               std::function<void()> /*compositorChanged*/)
{
    return nullptr;
}

X11DisplayTime::~X11DisplayTime() = default;
void X11DisplayTime::paintComing(const QWidget&, const QRect&, platform::SteadyTime) {}
bool X11DisplayTime::compositorWordComing() const { return false; }
std::optional<X11DisplayTime::Moment> X11DisplayTime::afterPaint(platform::SteadyTime) { return std::nullopt; }
void X11DisplayTime::stopWatching() {}
bool X11DisplayTime::nativeEventFilter(const QByteArray&, void*, qintptr*) { return false; }

#endif

}  // namespace ui
