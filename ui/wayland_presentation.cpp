#include "ui/wayland_presentation.h"

#include <utility>

#if TIRZELYA_WAYLAND_PRESENTATION
#include <string_view>

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include "presentation-time-client-protocol.h"
#endif

namespace ui {

#if TIRZELYA_WAYLAND_PRESENTATION

namespace {

// The feedback of version 1 is all we ask for.
constexpr std::uint32_t PresentationVersion = 1;

QPlatformNativeInterface* nativeInterface() { return qGuiApp ? QGuiApplication::platformNativeInterface() : nullptr; }

// The name of the wp_presentation global, once the registry has listed it.
void registryGlobal(void* data, wl_registry* /*registry*/, std::uint32_t name, const char* interface,
                    std::uint32_t /*version*/)
{
    if (std::string_view(interface) == wp_presentation_interface.name)
        *static_cast<std::optional<std::uint32_t>*>(data) = name;
}

void registryGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener RegistryListener = {registryGlobal, registryGlobalRemove};

}  // namespace

struct WaylandPresentation::Connection {
    // The feedback asked for last and not yet answered; its address is its
    // listener's data.
    struct Feedback {
        Connection* connection = nullptr;
        struct wp_presentation_feedback* proxy = nullptr;
        Answer answered;

        ~Feedback()
        {
            if (proxy)
                wp_presentation_feedback_destroy(proxy);
        }
    };

    // Our own frame callback for the same commit; its address is its
    // listener's data.
    struct Frame {
        Connection* connection = nullptr;
        wl_callback* proxy = nullptr;
        FrameDone done;

        ~Frame()
        {
            if (proxy)
                wl_callback_destroy(proxy);
        }
    };

    ~Connection()
    {
        pending.reset();
        frame.reset();
        if (presentation)
            wp_presentation_destroy(presentation);
    }

    // The feedback is done with before its answer is heard, which may ask
    // for the next one.
    static void answer(void* data, std::optional<PresentedTime> presented)
    {
        Connection* connection = static_cast<Feedback*>(data)->connection;
        if (connection->pending.get() != data)
            return;
        const std::unique_ptr<Feedback> feedback = std::move(connection->pending);
        if (feedback->answered)
            feedback->answered(presented);
    }

    static void clockIdEvent(void* data, wp_presentation* /*presentation*/, std::uint32_t clockId)
    {
        static_cast<Connection*>(data)->clockId = clockId;
    }

    static void syncOutput(void* /*data*/, struct wp_presentation_feedback* /*feedback*/, wl_output* /*output*/) {}

    static void presented(void* data, struct wp_presentation_feedback* /*feedback*/, std::uint32_t secondsHigh,
                          std::uint32_t secondsLow, std::uint32_t nanoseconds, std::uint32_t /*refresh*/,
                          std::uint32_t /*sequenceHigh*/, std::uint32_t /*sequenceLow*/, std::uint32_t /*flags*/)
    {
        answer(data, PresentedTime{(std::uint64_t{secondsHigh} << 32) | secondsLow, nanoseconds});
    }

    static void discarded(void* data, struct wp_presentation_feedback* /*feedback*/) { answer(data, std::nullopt); }

    static void frameDone(void* data, wl_callback* /*callback*/, std::uint32_t timeMs)
    {
        Connection* connection = static_cast<Frame*>(data)->connection;
        if (connection->frame.get() != data)
            return;
        const std::unique_ptr<Frame> frame = std::move(connection->frame);
        if (frame->done)
            frame->done(timeMs);
    }

    static constexpr wp_presentation_listener PresentationListener = {clockIdEvent};
    static constexpr wp_presentation_feedback_listener FeedbackListener = {syncOutput, presented, discarded};
    static constexpr wl_callback_listener FrameListener = {frameDone};

    wp_presentation* presentation = nullptr;
    std::optional<std::uint32_t> clockId;
    std::unique_ptr<Feedback> pending;
    std::unique_ptr<Frame> frame;
};

std::unique_ptr<WaylandPresentation> WaylandPresentation::forThisDisplay()
{
    QPlatformNativeInterface* native = nativeInterface();
    if (!native || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    if (!display)
        return nullptr;

    // A registry on a queue of our own: its round trips dispatch nothing of
    // Qt's, whose event thread reads the same connection meanwhile.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    std::optional<std::uint32_t> global;
    wl_registry_add_listener(registry, &RegistryListener, &global);

    auto connection = std::make_unique<Connection>();
    if (wl_display_roundtrip_queue(display, queue) >= 0 && global) {
        connection->presentation = static_cast<wp_presentation*>(
            wl_registry_bind(registry, *global, &wp_presentation_interface, PresentationVersion));
        wp_presentation_add_listener(connection->presentation, &Connection::PresentationListener, connection.get());
        // The compositor names its clock right after the bind.
        wl_display_roundtrip_queue(display, queue);
    }
    wl_registry_destroy(registry);
    if (connection->presentation)
        // Its feedback objects follow it onto the default queue, in order
        // with the input Qt dispatches there.
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(connection->presentation), nullptr);
    wl_event_queue_destroy(queue);
    if (!connection->presentation || !connection->clockId)
        return nullptr;
    return std::unique_ptr<WaylandPresentation>(new WaylandPresentation(std::move(connection)));
}

WaylandPresentation::WaylandPresentation(std::unique_ptr<Connection> connection) : m_connection(std::move(connection))
{
}

WaylandPresentation::~WaylandPresentation() = default;

std::uint32_t WaylandPresentation::clockId() const { return *m_connection->clockId; }

bool WaylandPresentation::askForNextCommit(QWindow& window, Answer answered, FrameDone frameDone)
{
    QPlatformNativeInterface* native = nativeInterface();
    auto* surface = native ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", &window)) : nullptr;
    if (!surface)
        return false;
    // An earlier commit's answer is no longer wanted; a compositor that
    // never answers leaves no more than one behind.
    m_connection->pending = std::make_unique<Connection::Feedback>();
    Connection::Feedback& feedback = *m_connection->pending;
    feedback.connection = m_connection.get();
    feedback.answered = std::move(answered);
    // Double-buffered state of the surface: it goes with the next commit,
    // which this request precedes on the connection.
    feedback.proxy = wp_presentation_feedback(m_connection->presentation, surface);
    wp_presentation_feedback_add_listener(feedback.proxy, &Connection::FeedbackListener, &feedback);

    m_connection->frame = std::make_unique<Connection::Frame>();
    Connection::Frame& frame = *m_connection->frame;
    frame.connection = m_connection.get();
    frame.done = std::move(frameDone);
    // Qt keeps its own frame callbacks on a queue of their own; ours is made
    // on the default queue, in order with input, through a wrapper, so that
    // it is on no other queue for a moment.
    auto* wrapped = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), nullptr);
    frame.proxy = wl_surface_frame(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    wl_callback_add_listener(frame.proxy, &Connection::FrameListener, &frame);
    return true;
}

#else

struct WaylandPresentation::Connection {};

std::unique_ptr<WaylandPresentation> WaylandPresentation::forThisDisplay() { return nullptr; }

WaylandPresentation::WaylandPresentation(std::unique_ptr<Connection> connection) : m_connection(std::move(connection))
{
}

WaylandPresentation::~WaylandPresentation() = default;

std::uint32_t WaylandPresentation::clockId() const { return 0; }

bool WaylandPresentation::askForNextCommit(QWindow& /*window*/, Answer /*answered*/, FrameDone /*frameDone*/)
{
    return false;
}

#endif

}  // namespace ui
