/*
 * Watches a compositor's output and types and clicks on it, as an ordinary Wayland client. The
 * constructor connects, binds the globals and makes the virtual devices; watch() then starts a
 * chain of captures that the event callbacks keep going. Two frame objects are in play: a spare
 * waiting for its description, and one being copied into one of two shared buffers. A finished
 * copy becomes the current frame, which watchUntil() hands to its caller. The chain moves while
 * events are dispatched, so a caller that waits should do so through watchUntil() or
 * keepWatching().
 */
#include "bench/wayland_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <wayland-client.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace bench {
namespace {

constexpr std::uint32_t ButtonLeft = 0x110;  // BTN_LEFT
constexpr std::uint32_t KeymapFormatXkbV1 = 1;

// The keys we type, on their evdev places (+8 in xkb); the rest of the
// keymap comes from the compositor's xkb data.
constexpr char Keymap[] = R"(xkb_keymap {
xkb_keycodes "bench" { minimum = 8; maximum = 255; <RTRN> = 36; <SPCE> = 65; <FK02> = 68; };
xkb_types "bench" { include "complete" };
xkb_compatibility "bench" { include "complete" };
xkb_symbols "bench" {
    key <RTRN> { [ Return ] };
    key <SPCE> { [ space ] };
    key <FK02> { [ F2 ] };
};
};
)";

// Frame times older than this at their arrival are on another clock.
constexpr auto LongestCopy = std::chrono::seconds(2);

// Rounded up, so 0.3 ms left gives a wait of 1 ms: rounding down would make poll return at once,
// over and over, until the deadline. A deadline already past gives 0, a look without waiting.
int msUntil(Clock::time_point deadline)
{
    const double left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::ceil(left));
}

// These formats are named from the highest byte of a little-endian word down, so ABGR has red in
// the lowest byte.
bool redFirstFormat(std::uint32_t format)
{
    return format == WL_SHM_FORMAT_ABGR8888 || format == WL_SHM_FORMAT_XBGR8888;
}

// All four have 32 bits to a pixel, which the reading of frames as 32-bit words relies on.
bool knownFormat(std::uint32_t format)
{
    return redFirstFormat(format) || format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888;
}

}  // namespace

// Input events carry 32-bit milliseconds, so the upper bits are cut off and the value wraps about
// every 49.7 days. Compare such times by their difference.
std::uint32_t eventTimeMs(Clock::time_point at)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    return static_cast<std::uint32_t>(ms);
}

// Gives 0xRRGGBB whatever the buffer's layout, the top byte dropped. The coordinates are not
// checked and must lie within the frame. Rows of an inverted frame are stored bottom first: with a
// height of 1080, y = 0 reads row 1079.
std::uint32_t OutputFrame::rgb(int x, int y) const
{
    const int row = yInverted ? height - 1 - y : y;
    const std::uint32_t p = pixels[row * strideWords + x];
    if (!redFirst)
        return p & 0xFFFFFF;
    // Red and blue change places, green stays: 0xFF332211 becomes 0x112233.
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

WaylandClient::WaylandClient()
{
    m_display = wl_display_connect(nullptr);
    if (!m_display)
        throw std::runtime_error("cannot connect to the Wayland display (WAYLAND_DISPLAY, XDG_RUNTIME_DIR)");
    bindGlobals();
    makeInputDevices();
}

WaylandClient::~WaylandClient()
{
    // The frames go first, as a copy may still be under way into the buffers released next.
    dropFrames();
    for (Buffer& b : m_buffers)
        if (b.buffer)
            wl_buffer_destroy(b.buffer);
    if (m_pool)
        munmap(m_pool, m_poolSize);
    if (m_keyboard)
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_pointer)
        zwlr_virtual_pointer_v1_destroy(m_pointer);
    // Sends the queued destroy requests and waits until the compositor has handled them, before
    // the connection is closed.
    wl_display_roundtrip(m_display);
    wl_display_disconnect(m_display);
}

void WaylandClient::fail(const std::string& what) const { throw std::runtime_error("Wayland: " + what); }

void WaylandClient::onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                             std::uint32_t version)
{
    auto* self = static_cast<WaylandClient*>(data);
    // Binding a version above the offered one is a protocol error, hence the lower of the two. Of
    // several outputs or seats, the first announced is kept.
    const auto bind = [&](const wl_interface* type, std::uint32_t wanted) {
        return wl_registry_bind(registry, name, type, std::min(version, wanted));
    };
    if (std::strcmp(interface, wl_shm_interface.name) == 0)
        self->m_shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    else if (std::strcmp(interface, wl_output_interface.name) == 0 && !self->m_output)
        self->m_output = static_cast<wl_output*>(bind(&wl_output_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat)
        self->m_seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        self->m_screencopy = static_cast<zwlr_screencopy_manager_v1*>(bind(&zwlr_screencopy_manager_v1_interface, 2));
        // Kept for the check in bindGlobals(), since a version 1 manager can be bound as well.
        self->m_screencopyVersion = std::min(version, 2u);
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        self->m_pointerManager =
            static_cast<zwlr_virtual_pointer_manager_v1*>(bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        self->m_keyboardManager =
            static_cast<zwp_virtual_keyboard_manager_v1*>(bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
}

// The listener needs an entry for this event, though a global's removal is not followed.
void WaylandClient::onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

void WaylandClient::bindGlobals()
{
    // Static because libwayland keeps the pointer to the listener and does not copy it; the same
    // holds for the frame listener.
    static const wl_registry_listener listener = {onGlobal, onGlobalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);
    // A compositor just started may add its output a little later.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    // Each roundtrip delivers the globals announced so far through onGlobal(). The loop ends as
    // soon as an output and a seat are there, or after 5 s; what is still absent is then reported
    // by name.
    do {
        if (wl_display_roundtrip(m_display) < 0)
            fail("the compositor did not answer");
        if (m_output && m_seat)
            break;
        // With no descriptors to watch, this is a plain pause of 50 ms.
        poll(nullptr, 0, 50);
    } while (Clock::now() < deadline);
    const std::pair<const void*, const char*> needed[] = {
        {m_shm, "wl_shm"},
        {m_output, "an output"},
        {m_seat, "wl_seat"},
        {m_screencopy, "zwlr_screencopy_manager_v1"},
        {m_pointerManager, "zwlr_virtual_pointer_manager_v1"},
        {m_keyboardManager, "zwp_virtual_keyboard_manager_v1"},
    };
    for (const auto& [global, name] : needed)
        if (!global)
            fail(std::string("the compositor offers no ") + name + " (a wlroots compositor such as sway is needed)");
    if (m_screencopyVersion < 2)
        fail("zwlr_screencopy_manager_v1 is older than version 2: no copy_with_damage");
}

void WaylandClient::makeInputDevices()
{
    m_pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_pointerManager, m_seat);
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_keyboardManager, m_seat);
    // The keymap must be sent before the first key event, which the protocol forbids without one.
    // The roundtrip after it brings out a refusal here instead of at some later call.
    uploadKeymap();
    if (wl_display_roundtrip(m_display) < 0)
        fail("the compositor refused the virtual keyboard or pointer");
}

void WaylandClient::uploadKeymap()
{
    const int fd = memfd_create("bench-keymap", MFD_CLOEXEC);
    if (fd < 0)
        fail("memfd_create failed");
    const std::size_t size = sizeof Keymap;  // with the closing NUL, as xkbcommon reads it
    if (write(fd, Keymap, size) != static_cast<ssize_t>(size)) {
        close(fd);
        fail("cannot write the keymap");
    }
    // The descriptor travels with the message and the compositor receives its own, so ours can be
    // closed once the request is sent.
    zwp_virtual_keyboard_v1_keymap(m_keyboard, KeymapFormatXkbV1, fd, static_cast<std::uint32_t>(size));
    flush();
    close(fd);
}

// Returns when all queued requests are written. EAGAIN means that the socket is full: wait up to
// 100 ms for room and try again. Any other error throws.
void WaylandClient::flush()
{
    while (wl_display_flush(m_display) < 0) {
        if (errno != EAGAIN)
            fail(std::string("the connection broke: ") + std::strerror(errno));
        pollfd fd{wl_display_get_fd(m_display), POLLOUT, 0};
        poll(&fd, 1, 100);
    }
}

// --- frames -----------------------------------------------------------

void WaylandClient::watch(CaptureMode mode)
{
    // Asking for the mode already in force leaves the running captures alone.
    if (m_watching && mode == m_mode)
        return;
    // A copy waiting for damage may wait for ever: the frames asked in the
    // other mode go.
    dropFrames();
    m_mode = mode;
    m_watching = true;
    // This asks for a description alone; the first copy starts in onBuffer() when that has come.
    captureSpare();
    flush();
}

// Destroying a frame object ends its events. A finished frame not yet handed out is forgotten too,
// so the next mode begins without a picture from the last. The buffers stay, to be used again.
void WaylandClient::dropFrames()
{
    for (zwlr_screencopy_frame_v1** frame : {&m_spare, &m_copying}) {
        if (*frame)
            zwlr_screencopy_frame_v1_destroy(*frame);
        *frame = nullptr;
    }
    m_spareDescribed = false;
    m_frameReady = false;
}

void WaylandClient::captureSpare()
{
    static const zwlr_screencopy_frame_v1_listener listener = {onBuffer, onFlags, onReady, onFailed, onDamage};
    // The 0 leaves the pointer's image out of the picture. The compositor answers with onBuffer()
    // and copies nothing until it is given a buffer.
    m_spare = zwlr_screencopy_manager_v1_capture_output(m_screencopy, 0, m_output);
    m_spareDescribed = false;
    zwlr_screencopy_frame_v1_add_listener(m_spare, &listener, this);
}

// Turns the spare into the running copy and asks for a new spare. Call it when the spare has been
// described and no copy is running, as both callers check.
void WaylandClient::copySpare()
{
    m_copying = m_spare;
    // The buffers take turns, 0, 1, 0, so the frame finished last stays readable while the next is
    // written into the other.
    m_copyingInto = 1 - m_copyingInto;
    m_copyingYInverted = false;
    wl_buffer* into = m_buffers[m_copyingInto].buffer;
    // With damage, the compositor holds the copy back until something on the output changes;
    // without it, a still picture is copied as well.
    if (m_mode == CaptureMode::OnDamage)
        zwlr_screencopy_frame_v1_copy_with_damage(m_copying, into);
    else
        zwlr_screencopy_frame_v1_copy(m_copying, into);
    captureSpare();
    flush();
}

// Runs once, at the first description. Both buffers lie in one pool, the second right behind the
// first: 1080 rows of 7680 bytes take 8,294,400 bytes, so the second starts there and the pool is
// twice as long.
void WaylandClient::makeBuffers(const Description& d)
{
    if (!knownFormat(d.format))
        fail("the output's frames come in a pixel format we do not read (" + std::to_string(d.format) + ")");
    const std::size_t one = static_cast<std::size_t>(d.stride) * static_cast<std::size_t>(d.height);
    m_poolSize = 2 * one;
    const int fd = memfd_create("bench-frames", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(m_poolSize)) != 0)
        fail("cannot make the shared memory for the frames");
    m_pool = mmap(nullptr, m_poolSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (m_pool == MAP_FAILED)
        fail("cannot map the shared memory for the frames");
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, static_cast<std::int32_t>(m_poolSize));
    for (int i = 0; i < 2; ++i) {
        m_buffers[i].buffer =
            wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * one), d.width, d.height, d.stride, d.format);
        m_buffers[i].data = reinterpret_cast<std::uint32_t*>(static_cast<char*>(m_pool) + i * one);
    }
    // The buffers keep the pool's memory alive on the compositor's side, and our mapping outlives
    // the descriptor, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    m_description = d;
}

void WaylandClient::onBuffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format, std::uint32_t width,
                             std::uint32_t height, std::uint32_t stride)
{
    auto* self = static_cast<WaylandClient*>(data);
    if (frame != self->m_spare)
        return;
    const Description d{format, static_cast<int>(width), static_cast<int>(height), static_cast<int>(stride)};
    // The buffers are cut to the first description. A later one that differs would not fit them,
    // so it stops the benchmark.
    if (!self->m_pool)
        self->makeBuffers(d);
    else if (d.format != self->m_description.format || d.width != self->m_description.width
             || d.height != self->m_description.height || d.stride != self->m_description.stride)
        self->fail("the output changed its size or pixel format while watched");
    self->m_spareDescribed = true;
    // With no copy running, this one starts at once: the very first, or one whose description came
    // after the previous copy had ended. Otherwise onReady() starts it.
    if (self->m_watching && !self->m_copying)
        self->copySpare();
}

void WaylandClient::onFlags(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t flags)
{
    auto* self = static_cast<WaylandClient*>(data);
    if (frame == self->m_copying)
        self->m_copyingYInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}

void WaylandClient::onReady(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t secondsHigh,
                            std::uint32_t secondsLow, std::uint32_t nanoseconds)
{
    auto* self = static_cast<WaylandClient*>(data);
    if (frame != self->m_copying)
        return;
    // Taken before any other work, so the arrival time does not include the requests made below.
    const Clock::time_point received = Clock::now();
    zwlr_screencopy_frame_v1_destroy(frame);
    self->m_copying = nullptr;
    // Kept because copySpare() switches m_copyingInto to the other buffer.
    const int copiedInto = self->m_copyingInto;
    // The next copy is asked before this one is read: none is missed.
    if (self->m_spareDescribed)
        self->copySpare();

    // The seconds come in two 32-bit halves: high 1 and low 5 make 4,294,967,301.
    const std::int64_t seconds = (static_cast<std::int64_t>(secondsHigh) << 32) | secondsLow;
    const Clock::time_point presented{std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds)};
    // A frame cannot be presented after it was received, nor, if the clocks agree, long before. On
    // another clock, every delay worked out from these times would be meaningless.
    if (presented > received || received - presented > LongestCopy)
        self->fail("the frames' presentation times are not on CLOCK_MONOTONIC");
    const Description& d = self->m_description;
    // The frame points into the shared buffer and owns no pixels: it holds until the copy after
    // the next one starts. The stride is turned from bytes into 32-bit words, 7680 into 1920.
    self->m_frame = {presented,
                     received,
                     d.width,
                     d.height,
                     self->m_buffers[copiedInto].data,
                     d.stride / 4,
                     self->m_copyingYInverted,
                     redFirstFormat(d.format)};
    self->m_frameReady = true;
}

void WaylandClient::onFailed(void* data, zwlr_screencopy_frame_v1*)
{
    // Only noted here; dispatchOnce() throws it once the callbacks have returned.
    static_cast<WaylandClient*>(data)->m_failure = "the compositor failed to copy a frame of the output";
}

// The damaged areas are not used, since frames are read from the whole copy.
void WaylandClient::onDamage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                             std::uint32_t)
{
}

// Waits for events until the deadline at the latest and runs their callbacks. It tells whether the
// socket had something to read, not whether a frame is ready.
bool WaylandClient::dispatchOnce(Clock::time_point deadline)
{
    // libwayland refuses to prepare a read while events are still queued, so these are dispatched
    // first.
    while (wl_display_prepare_read(m_display) != 0)
        if (wl_display_dispatch_pending(m_display) < 0)
            fail("the connection broke");
    // The callbacks may have queued requests; unsent, they would leave us waiting for answers
    // nobody was asked for.
    wl_display_flush(m_display);
    pollfd fd{wl_display_get_fd(m_display), POLLIN, 0};
    const int ready = poll(&fd, 1, msUntil(deadline));
    if (ready > 0) {
        if (wl_display_read_events(m_display) < 0)
            fail(std::string("the connection broke: ") + std::strerror(errno));
    } else {
        // A prepared read must be either done or cancelled; here the time ran out or poll was
        // interrupted.
        wl_display_cancel_read(m_display);
    }
    if (wl_display_dispatch_pending(m_display) < 0) {
        const int error = wl_display_get_error(m_display);
        fail("protocol error " + std::to_string(error) + ": " + std::strerror(error));
    }
    if (!m_failure.empty())
        fail(m_failure);
    return ready > 0;
}

// Needs watch() first, or no frame ever comes. True means that `done` accepted a frame, false that
// the deadline passed.
bool WaylandClient::watchUntil(Clock::time_point deadline, const std::function<bool(const OutputFrame&)>& done)
{
    for (;;) {
        if (m_frameReady) {
            // Cleared before the call, so each frame is offered once. Frames are looked at before
            // the clock, so one that is ready at the deadline still counts.
            m_frameReady = false;
            if (done(m_frame))
                return true;
        }
        if (Clock::now() >= deadline)
            return false;
        dispatchOnce(deadline);
    }
}

// Waits without stalling the captures. The frames that come meanwhile are used up and not offered
// to a later watchUntil().
void WaylandClient::keepWatching(Clock::time_point until)
{
    watchUntil(until, [](const OutputFrame&) { return false; });
}

// --- input ------------------------------------------------------------

void WaylandClient::key(std::uint32_t evdevCode, bool pressed, std::uint32_t timeMs)
{
    // The code is the evdev one, 8 below its place in the keymap: Return is 28 here and 36 there.
    // Keys outside the keymap's three have no symbol.
    zwp_virtual_keyboard_v1_key(m_keyboard, timeMs, evdevCode,
                                pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    flush();
}

void WaylandClient::button(bool pressed, std::uint32_t timeMs)
{
    zwlr_virtual_pointer_v1_button(m_pointer, timeMs, ButtonLeft,
                                   pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    // Closes the group of pointer events; receivers may hold the button back until this arrives.
    zwlr_virtual_pointer_v1_frame(m_pointer);
    flush();
}

void WaylandClient::movePointer(int x, int y)
{
    // The pool exists from the first description on, and the width and height used below come from
    // it.
    if (!m_pool)
        fail("the output's size is not known before its first frame");
    // The position is sent as a share of the given extent: x = 960 of 1920 is the middle of the
    // output.
    zwlr_virtual_pointer_v1_motion_absolute(
        m_pointer, eventTimeMs(Clock::now()), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
        static_cast<std::uint32_t>(m_description.width), static_cast<std::uint32_t>(m_description.height));
    zwlr_virtual_pointer_v1_frame(m_pointer);
    flush();
}

void WaylandClient::tap(std::uint32_t evdevCode)
{
    key(evdevCode, true, eventTimeMs(Clock::now()));
    // Holds the key for 30 ms while events are still dispatched, so captures go on between press
    // and release.
    keepWatching(Clock::now() + std::chrono::milliseconds(30));
    key(evdevCode, false, eventTimeMs(Clock::now()));
}

}  // namespace bench
