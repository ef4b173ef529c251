#pragma once
// The two moments of a reaction as the display system saw them: the press
// from its event's own stamp, the red square from the best word the display
// system gives on when it reached the screen. Both stay right when the
// program itself is kept waiting by a busy machine. This file speaks of
// rounds and moments only; what each display system tells lives in
// ui/wayland_presentation.h and ui/x11_display_time.h.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QRect>
#include <QTimer>

#include "platform/clock.h"
#include "ui/wayland_presentation.h"

class QWidget;

namespace ui {

class X11DisplayTime;

// Where the red square's moment came from, best first.
enum class ShownSource {
    Presented,   // the compositor presented the paint: Wayland's feedback, or on X11 its Present completion
    Frame,       // the Wayland compositor's time on the paint's frame callback
    Composed,    // the X11 compositor drew the square's area onto the screen
    Window,      // the X server drew the paint into the window (the screen itself without a compositor)
    ServerTime,  // the X server's SERVERTIME counter, queried after the paint
    RoundTrip,   // the steady clock after a round trip to the X server
    Handed,      // the steady clock once the paint was handed over
};

// The name the timing report gives a source.
const char* sourceName(ShownSource source);
// Whether the source tells the frame that showed the square, not an estimate.
bool knowsTheFrame(ShownSource source);

// The steady moment of a presentation the compositor timed on `clockId`, or
// nothing when that clock is not the steady clock's (CLOCK_MONOTONIC), or
// the moment lies before `notBefore` or after `now`.
std::optional<platform::SteadyTime> steadyOfPresented(const PresentedTime& presented, std::uint32_t clockId,
                                                      platform::SteadyTime notBefore, platform::SteadyTime now);

// How long a press waits for the compositor's word on the red square: it
// presents within a refresh or two of the paint, or never.
inline constexpr std::chrono::milliseconds MaxPresentationWait{100};

// What a decided press counts with.
struct PressMoments {
    platform::SteadyTime press;
    // The red square's moment as the display system told it, once that was
    // in before the press was decided; without it the moment taken right
    // after the paint stands.
    std::optional<platform::SteadyTime> red;
    // Where the red square's moment came from; nothing when the press came
    // before the red square was painted.
    std::optional<ShownSource> source;
};

class DisplayTime;

// One round's timing: its red square's moment and its press. Made by
// DisplayTime::roundStarted(); a round dropped or started anew destroys it,
// and with it a press still held.
class RoundTiming {
public:
    using Decide = std::function<void(const PressMoments&)>;

    ~RoundTiming();
    RoundTiming(const RoundTiming&) = delete;
    RoundTiming& operator=(const RoundTiming&) = delete;

    // The red square is about to be painted into `area` of `widget`: the
    // display system is asked to tell when it shows (see the sources above).
    void paintComing(const QWidget& widget, const QRect& area);
    // Right after that paint: its moment as near as known now, never before
    // the round's start unless read from the steady clock.
    platform::SteadyTime shown();

    // A press whose event carries `stamp` (QInputEvent's milliseconds; the
    // moment of handling when the stamp fails the checks of
    // platform/event_time.h). `decide` runs once with the final moments: at
    // once, or, when the compositor's word on the red square is still
    // awaited, once it is in (at most the longest wait), from the event
    // loop, outside the handling of the display system's events, so an
    // early interval is exact. A further press while one is held is dropped.
    // With TIRZELYA_TIMING_REPORT in the environment a line on stderr tells
    // where the two moments came from.
    void press(std::uint64_t stamp, Decide decide);
    // A held press is decided now with what is known so far: the round is
    // about to be dropped (F6), or the compositor went away.
    void decideHeldPress();
    bool pressHeld() const { return static_cast<bool>(m_held); }

    // The words of the display system on the red square. Public so tests
    // can play the compositor; on Wayland: the feedback and a frame
    // callback asked for the paint's commit, the feedback's answer on its
    // clock `clockId` (nothing when the paint was discarded) and the frame
    // callback's time in milliseconds.
    void presentationAsked();
    void presentationAnswered(std::uint32_t clockId, std::optional<PresentedTime> presented);
    void frameCallbackDone(std::uint32_t timeMs);
    // On X11: the compositor's word is awaited (or no longer); a source's
    // moment of the red square came. The best one in stands.
    void compositorWordAwaited(bool awaited);
    void shownAt(ShownSource source, platform::SteadyTime at);

private:
    friend class DisplayTime;
    RoundTiming(DisplayTime& display, platform::SteadyTime start);

    // Whether a word on the red square may still come that a press should
    // wait for.
    bool wordAwaited() const;
    // The held press is decided from the event loop once nothing is awaited.
    void settleHeldPress();
    // The held press is decided.
    void releasePress();
    void decide(const Decide& decide);
    // The best moment in, and its source.
    std::optional<std::pair<ShownSource, platform::SteadyTime>> best() const;

    DisplayTime& m_display;
    platform::SteadyTime m_start;
    bool m_painted = false;
    // The moment taken right after the paint.
    ShownSource m_shownSource = ShownSource::Handed;
    std::optional<platform::SteadyTime> m_presented;
    std::optional<platform::SteadyTime> m_frame;
    std::optional<platform::SteadyTime> m_composed;
    std::optional<platform::SteadyTime> m_window;
    // Wayland: the feedback and the frame callback not answered yet.
    bool m_presentationAwaited = false;
    bool m_frameAwaited = false;
    // X11: the compositor's word not in yet.
    bool m_compositorAwaited = false;
    // The press held, its moment, and the timer that ends its wait.
    Decide m_held;
    platform::SteadyTime m_heldAt{};
    bool m_heldStamped = false;
    QTimer m_pressTimer;
};

class DisplayTime {
public:
    explicit DisplayTime(std::chrono::milliseconds presentationWait = MaxPresentationWait);
    ~DisplayTime();
    DisplayTime(const DisplayTime&) = delete;
    DisplayTime& operator=(const DisplayTime&) = delete;

    // A round starts at `start`: its timing, which lives as long as the
    // round may still be decided.
    std::unique_ptr<RoundTiming> roundStarted(platform::SteadyTime start);

    // A press before the round's red square was painted: its moment.
    platform::SteadyTime pressBeforeRed(std::uint64_t stamp, platform::SteadyTime notBefore);

private:
    friend class RoundTiming;

    void askPresentation(const QWidget& widget, RoundTiming& timing);
    // The press's moment from its stamp; whether the stamp was taken.
    std::pair<platform::SteadyTime, bool> pressed(std::uint64_t stamp, platform::SteadyTime notBefore) const;
    // The X11 compositor went away or changed: a press held for its word
    // is decided at once.
    void compositorChanged();

    std::chrono::milliseconds m_presentationWait;
    // The round whose timing hears the display system's words.
    RoundTiming* m_current = nullptr;

    // The compositor's presentation feedback, once looked for; none where
    // there is no Wayland or no wp_presentation.
    bool m_presentationLooked = false;
    std::unique_ptr<WaylandPresentation> m_presentation;
    // The feedback, or the frame callback, let a press wait in vain and has
    // not answered since.
    bool m_presentationMute = false;
    bool m_frameMute = false;

    // What the X server tells, once looked for; none elsewhere.
    bool m_x11Looked = false;
    std::unique_ptr<X11DisplayTime> m_x11;
};

}  // namespace ui
