#pragma once
// When the Wayland compositor presented a commit of a window: the
// presentation-time protocol (wp_presentation), which Qt does not expose,
// spoken on Qt's own connection, and a frame callback of our own for the
// same commit, whose time is the compositor's where the feedback stays
// silent. The only file that knows Wayland and Qt's native interface;
// elsewhere, and in a build without them, there is none.
//
// Its objects live on the connection's default queue, which Qt dispatches on
// the GUI thread in the order the compositor sent its events, input among
// them. An answer not yet there when a press is handled comes after it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace ui {

// A presentation time as the compositor tells it, on its presentation clock.
struct PresentedTime {
    std::uint64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
};

class WaylandPresentation {
public:
    // The compositor's answer for a commit: when it was presented, or
    // nothing when it was discarded (never shown, or replaced first).
    using Answer = std::function<void(std::optional<PresentedTime>)>;
    // The frame callback's `done`: the compositor's time in milliseconds,
    // on a clock the protocol leaves undefined (CLOCK_MONOTONIC on wlroots,
    // sent once the output has taken the frame with the commit in it).
    using FrameDone = std::function<void(std::uint32_t timeMs)>;

    // Binds wp_presentation on the connection of Qt's Wayland platform;
    // nothing on another platform or when the compositor lacks the global.
    // A few round trips on a queue of its own, which dispatch none of Qt's
    // events.
    static std::unique_ptr<WaylandPresentation> forThisDisplay();
    ~WaylandPresentation();
    WaylandPresentation(const WaylandPresentation&) = delete;
    WaylandPresentation& operator=(const WaylandPresentation&) = delete;

    // The clock the compositor presents on, a clockid_t.
    std::uint32_t clockId() const;

    // Asks for the presentation of the next commit of `window`'s surface,
    // and for a frame callback with it: `answered` and `frameDone` hear
    // each once, on the GUI thread, unless this object goes first or a
    // later ask replaces them. False when the window has no surface.
    bool askForNextCommit(QWindow& window, Answer answered, FrameDone frameDone);

private:
    struct Connection;
    explicit WaylandPresentation(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
};

}  // namespace ui
