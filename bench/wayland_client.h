#pragma once
// A Wayland client of our own for wlroots compositors (sway): it watches the
// first output through wlr-screencopy, one frame after another, and types
// and clicks through a virtual keyboard and a virtual pointer whose requests
// carry the event time we choose. Every wait ends at a deadline.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

struct wl_buffer;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct zwlr_screencopy_frame_v1;
struct zwlr_screencopy_manager_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace bench {

using Clock = std::chrono::steady_clock;

// Key codes of the evdev input layer, as the virtual keyboard sends them.
inline constexpr std::uint32_t KeyReturn = 28;
inline constexpr std::uint32_t KeySpace = 57;
inline constexpr std::uint32_t KeyF2 = 60;

// The milliseconds of CLOCK_MONOTONIC (the steady clock) at a moment, as
// input event times carry them.
std::uint32_t eventTimeMs(Clock::time_point at);

// How the frames are asked for: a copy of the next frame the compositor
// commits, asked again as soon as one is ready, so that it renders on every
// tick of its frame clock as a real display does; or a copy that waits for
// damage, so that the output commits only when a client's buffer arrives.
enum class CaptureMode { EveryRefresh, OnDamage };

// A copied frame: its pixels stay valid until the callback returns.
struct OutputFrame {
    // When the compositor presented it (CLOCK_MONOTONIC).
    Clock::time_point presented;
    // When the copy reached us.
    Clock::time_point received;
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;  // stride / 4 words a row
    int strideWords = 0;
    bool yInverted = false;
    bool redFirst = false;  // the bytes are R G B rather than B G R

    // The colour of a pixel as 0xRRGGBB, top-left origin.
    std::uint32_t rgb(int x, int y) const;
};

class WaylandClient {
public:
    // Connects to $WAYLAND_DISPLAY and makes the virtual keyboard and
    // pointer; throws std::runtime_error naming what is missing.
    WaylandClient();
    ~WaylandClient();
    WaylandClient(const WaylandClient&) = delete;
    WaylandClient& operator=(const WaylandClient&) = delete;

    // Starts copying frames in that mode, or switches to it.
    void watch(CaptureMode mode);
    // Dispatches events until `done` returns true for a frame (true) or the
    // deadline passes (false). Each frame copied meanwhile is handed to it.
    bool watchUntil(Clock::time_point deadline, const std::function<bool(const OutputFrame&)>& done);
    // The same, ignoring the frames.
    void keepWatching(Clock::time_point until);

    // Input with the event time given, in milliseconds of CLOCK_MONOTONIC.
    void key(std::uint32_t evdevCode, bool pressed, std::uint32_t timeMs);
    void button(bool pressed, std::uint32_t timeMs);
    // Moves the pointer to a place on the output.
    void movePointer(int x, int y);
    // A key pressed and let go, stamped now.
    void tap(std::uint32_t evdevCode);

private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        std::uint32_t* data = nullptr;
    };
    struct Description {
        std::uint32_t format = 0;
        int width = 0;
        int height = 0;
        int stride = 0;
    };

    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    static void onBuffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format, std::uint32_t width,
                         std::uint32_t height, std::uint32_t stride);
    static void onFlags(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t flags);
    static void onReady(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t secondsHigh,
                        std::uint32_t secondsLow, std::uint32_t nanoseconds);
    static void onFailed(void* data, zwlr_screencopy_frame_v1* frame);
    static void onDamage(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t x, std::uint32_t y,
                         std::uint32_t width, std::uint32_t height);

    void bindGlobals();
    void makeInputDevices();
    void uploadKeymap();
    void makeBuffers(const Description& d);
    void captureSpare();
    void copySpare();
    void dropFrames();
    // Reads and dispatches what came until the deadline; false when nothing came.
    bool dispatchOnce(Clock::time_point deadline);
    void flush();
    [[noreturn]] void fail(const std::string& what) const;

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_shm* m_shm = nullptr;
    wl_output* m_output = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_screencopy_manager_v1* m_screencopy = nullptr;
    std::uint32_t m_screencopyVersion = 0;
    zwlr_virtual_pointer_manager_v1* m_pointerManager = nullptr;
    zwp_virtual_keyboard_manager_v1* m_keyboardManager = nullptr;
    zwlr_virtual_pointer_v1* m_pointer = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;

    bool m_watching = false;
    CaptureMode m_mode = CaptureMode::EveryRefresh;
    // A frame asked for whose buffer is described, waiting for its copy to
    // be asked: so the next copy goes out the moment one is ready.
    zwlr_screencopy_frame_v1* m_spare = nullptr;
    bool m_spareDescribed = false;
    // The frame being copied, into m_buffers[m_copyingInto].
    zwlr_screencopy_frame_v1* m_copying = nullptr;
    int m_copyingInto = 0;
    bool m_copyingYInverted = false;
    Description m_description;
    Buffer m_buffers[2];
    std::size_t m_poolSize = 0;
    void* m_pool = nullptr;
    // The frame ready and not yet handed over.
    bool m_frameReady = false;
    OutputFrame m_frame;
    std::string m_failure;
};

}  // namespace bench
