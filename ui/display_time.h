#pragma once
// The two moments of a reaction as the display server saw them: the press
// from its event's own stamp, the red square from the server's own record
// of drawing it (X11) or the compositor's of presenting it (Wayland), or
// where the compositor does not tell that, the time of the frame callback it
// sends once its output has taken the frame. Both stay right when the
// program itself is kept waiting by a busy machine.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <QAbstractNativeEventFilter>
#include <QRect>
#include <QTimer>

#include "platform/clock.h"
#include "ui/wayland_presentation.h"

class QWidget;

namespace ui {

// Where the red square's moment came from, best first.
enum class ShownSource {
    Presented,   // the Wayland compositor's feedback on presenting the paint
    Frame,       // the Wayland compositor's time on the paint's frame callback
    Drawn,       // the X server's stamp on its report of drawing the paint
    ServerTime,  // the X server's SERVERTIME counter, queried after the paint
    RoundTrip,   // the steady clock after a round trip to the X server
    Handed,      // the steady clock once the paint was handed over
};

// The id of the X SYNC system counter called `name` in the `count` entries
// of a ListSystemCounters reply (`size` bytes after its header), or nothing.
std::optional<std::uint32_t> systemCounterNamed(const std::uint8_t* entries, std::size_t size, std::uint32_t count,
                                                std::string_view name);

// The steady moment of a presentation the compositor timed on `clockId`, or
// nothing when that clock is not the steady clock's (CLOCK_MONOTONIC), or
// the moment lies before `notBefore` or after `now`.
std::optional<platform::SteadyTime> steadyOfPresented(const PresentedTime& presented, std::uint32_t clockId,
                                                      platform::SteadyTime notBefore, platform::SteadyTime now);

// How long a press waits for the compositor's word on the red square: it
// presents within a refresh or two of the paint, or never.
inline constexpr std::chrono::milliseconds MaxPresentationWait{100};

class DisplayTime : private QAbstractNativeEventFilter {
public:
    explicit DisplayTime(std::chrono::milliseconds presentationWait = MaxPresentationWait);
    ~DisplayTime() override;
    DisplayTime(const DisplayTime&) = delete;
    DisplayTime& operator=(const DisplayTime&) = delete;

    // The red square of the round that started at `roundStart` is about to
    // be painted into `area` of `widget`: on X11 the server is asked to
    // report, with its own stamp, when it draws there (the Damage
    // extension). Under a compositing manager that is the window's own
    // picture; the screen follows at the compositor's next frame. On
    // Wayland the compositor is asked when it presents the window's next
    // commit, the one the paint makes.
    void paintComing(const QWidget& widget, const QRect& area, platform::SteadyTime roundStart);
    // Right after that paint: its moment as near as known now, never before
    // the round's start unless read from the steady clock. On X11 this is
    // the server's clock once it has taken the paint, which a busy machine
    // can hold back from us; drawnAt() then tells the exact moment.
    platform::SteadyTime shown();
    // The moment the X server drew, or the compositor presented, the red
    // square of the round that started at `roundStart`, once its report has
    // been handled; else the time of the compositor's frame callback for
    // the paint, once that is in. Both send their events in order, so the
    // report comes before any press made after the drawing; a press without
    // it came before.
    std::optional<platform::SteadyTime> drawnAt(platform::SteadyTime roundStart);

    // A press in the round that started at `roundStart` while the
    // compositor's word on its red square is still awaited came before the
    // presentation: true, and `decide` runs once the word is in (or the
    // wait is over), outside the handling of Wayland's events, so the early
    // interval is exact. The word is the presentation feedback, or the frame
    // callback when the feedback is not to be had: discarded, or silent
    // since it let a press wait in vain. False when nothing is awaited that
    // still answers: decide at once. A further press in the round while one
    // is held is dropped; a press held for another round is.
    bool holdPress(platform::SteadyTime roundStart, std::function<void()> decide);

    // What paintComing() asks on Wayland (the feedback and a frame callback
    // for the paint's commit), the compositor's feedback on its clock
    // `clockId` (the presentation, or nothing when the paint was
    // discarded), and its frame callback's time in milliseconds. Public so
    // tests can play the compositor.
    void presentationAsked(platform::SteadyTime roundStart);
    void presentationAnswered(platform::SteadyTime roundStart, std::uint32_t clockId,
                              std::optional<PresentedTime> presented);
    void frameCallbackDone(platform::SteadyTime roundStart, std::uint32_t timeMs);

    // The moment of a press whose event carries `stamp` (QInputEvent's
    // milliseconds), or the moment of handling when the stamp fails the
    // checks of platform/event_time.h.
    platform::SteadyTime pressed(std::uint64_t stamp, platform::SteadyTime notBefore);

    // With TIRZELYA_TIMING_REPORT in the environment, one line on stderr for
    // a decided round, the one that started at `roundStart`: where its two
    // moments came from. The benchmark counts the fallbacks in them.
    void report(platform::SteadyTime roundStart) const;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void stopWatching();
    void askPresentation(const QWidget& widget, platform::SteadyTime roundStart);
    // Whether a word on m_roundStart's red square may still come that a
    // press should wait for.
    bool wordAwaited() const;
    // The held press is decided at once when nothing is worth waiting for.
    void settleHeldPress();
    // The held press is decided.
    void releasePress();

    ShownSource m_shownSource = ShownSource::Handed;
    bool m_pressStamped = false;
    // The start of the round whose red square was painted last.
    platform::SteadyTime m_roundStart{};
    // The drawing or presentation reported for the round that started at
    // m_drawnRoundStart, and which of them it was.
    std::optional<platform::SteadyTime> m_drawn;
    platform::SteadyTime m_drawnRoundStart{};
    ShownSource m_drawnSource = ShownSource::Drawn;

    // The compositor's presentation feedback, once looked for; none where
    // there is no Wayland or no wp_presentation.
    bool m_presentationLooked = false;
    std::unique_ptr<WaylandPresentation> m_presentation;
    // The compositor has not yet answered for m_roundStart's red square.
    bool m_presentationAwaited = false;
    // It let a press wait in vain and has not answered since.
    bool m_presentationMute = false;
    // The same for the frame callback, and the moment it gave, if plausible.
    bool m_frameAwaited = false;
    bool m_frameMute = false;
    std::optional<platform::SteadyTime> m_frameShown;
    // A press waiting for that answer, and the timer that ends its wait: at
    // once after the answer, at the latest after the longest wait.
    std::function<void()> m_heldPress;
    platform::SteadyTime m_heldRoundStart{};
    std::chrono::milliseconds m_presentationWait;
    QTimer m_pressTimer;

    // The X server's extensions, once looked for.
    bool m_extensionsLooked = false;
    std::optional<std::uint32_t> m_serverTimeCounter;
    std::optional<std::uint8_t> m_damageNotifyType;
    bool m_filterInstalled = false;
    // The Damage object watching the window for the coming paint; 0 when
    // none. It reports every drawing in the window, and first the whole
    // window at its creation, so only a report after that and inside the
    // square's rectangle (in the window's pixels) counts.
    std::uint32_t m_damage = 0;
    std::uint32_t m_damageCreated = 0;  // the sequence number of its creation
    QRect m_areaInWindow;
};

}  // namespace ui
