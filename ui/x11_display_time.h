#pragma once
// When the red square reached the screen, as the X server and the
// compositing manager tell it. Best first:
//   - presented: the compositor's own Present completion for the frame
//     after the paint, on the window it presents to (the Composite Overlay
//     Window or a child of it, as mutter's stage is);
//   - composed: the compositor's drawing over the square's area onto the
//     screen, a Damage object on the root window (picom's xrender: no
//     Present). The window's own redirected drawing does not reach the
//     root's picture;
//   - window: the server's report of drawing the paint into the window,
//     the screen itself where no compositor runs;
//   - the SERVERTIME counter asked right after the paint, or a round trip.
// The only file of ui/display_time's that speaks xcb; off X11, and in a
// build without it (TIRZELYA_X11 off), there is none.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QRect>

#include "platform/clock.h"
#include "ui/display_time.h"

class QWidget;

namespace ui {

class X11CompositorSelection;

// The id of the X SYNC system counter called `name` in the `count` entries
// of a ListSystemCounters reply (`size` bytes after its header), or nothing.
std::optional<std::uint32_t> systemCounterNamed(const std::uint8_t* entries, std::size_t size, std::uint32_t count,
                                                std::string_view name);

// The steady moment of a Present completion's UST: the X server's
// CLOCK_MONOTONIC in microseconds on Linux. Nothing outside notBefore … now.
std::optional<platform::SteadyTime> steadyOfUst(std::uint64_t ust, platform::SteadyTime notBefore,
                                                platform::SteadyTime now);

class X11DisplayTime : private QAbstractNativeEventFilter {
public:
    // A source's moment of the red square; `compositorWordIn` when no
    // better word of the compositor is to come for it.
    using Shown = std::function<void(ShownSource source, platform::SteadyTime at, bool compositorWordIn)>;
    struct Moment {
        ShownSource source;
        platform::SteadyTime at;
    };

    // On Qt's X11 connection; nothing elsewhere. `shown` hears the sources'
    // moments of the paint watched, `compositorChanged` each coming and
    // going of the compositing manager.
    static std::unique_ptr<X11DisplayTime> forThisDisplay(Shown shown, std::function<void()> compositorChanged);
    ~X11DisplayTime() override;
    X11DisplayTime(const X11DisplayTime&) = delete;
    X11DisplayTime& operator=(const X11DisplayTime&) = delete;

    // The red square is about to be painted into `area` of `widget`, in a
    // round that started at `notBefore`: the server is asked to report,
    // with its own stamp, when it draws there, and the compositor's
    // frames are watched. The requests go out ahead of the paint, with it.
    void paintComing(const QWidget& widget, const QRect& area, platform::SteadyTime notBefore);
    // Whether a compositor's word on that paint is to come.
    bool compositorWordComing() const;
    // Right after the paint: the server's clock once it has taken it
    // (SERVERTIME), or the steady clock after a round trip.
    std::optional<Moment> afterPaint(platform::SteadyTime notBefore);
    // Nothing more is watched for the paint.
    void stopWatching();

private:
    struct Extensions;
    X11DisplayTime(Shown shown, std::function<void()> compositorChanged);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // The window the compositor presents to, taken while it runs, and
    // given back when it changes: the server keeps the overlay window
    // mapped while any client holds it, which would hide the desktop.
    void takeOverlay();
    void releaseOverlay();
    void onCompositorChanged();
    // Whether the compositor's picture shows red at the square's centre
    // now: a frame it drew or presented over the square may be one it made
    // before the paint. True where it cannot tell.
    bool redShown() const;
    void watchPresentations(bool on);

    Shown m_shown;
    std::function<void()> m_compositorChanged;
    std::unique_ptr<Extensions> m_extensions;
    X11CompositorSelection* m_compositor = nullptr;

    // The round's start, and the moment the paint was about to go out.
    platform::SteadyTime m_roundStart{};
    platform::SteadyTime m_paintSent{};
    // The Damage object watching the window for the coming paint, and the
    // one watching the root window; 0 when none. Each reports first its
    // creation, then every drawing, so only a report after that and inside
    // the square's rectangle (in the window's or the screen's pixels) counts.
    std::uint32_t m_windowDamage = 0;
    std::uint32_t m_windowDamageCreated = 0;
    QRect m_areaInWindow;
    std::uint32_t m_rootDamage = 0;
    std::uint32_t m_rootDamageCreated = 0;
    QRect m_areaOnScreen;
    // The compositor's word on the paint is still to come, and its Present
    // completion, which may follow its drawing onto the root.
    bool m_compositorAwaited = false;
    bool m_presentationAwaited = false;

    // The overlay window while held (0 when not), the compositor it was
    // taken for, and the windows whose Present completions are selected.
    std::uint32_t m_overlay = 0;
    std::uint32_t m_overlayOwner = 0;
    // The compositor whose overlay window turned out not to be in use.
    std::uint32_t m_overlayRefusedFor = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_presentEvents;  // window, event id
    // The compositor has presented through Present since it came: its
    // completion is the word, its drawing onto the root only a fallback.
    bool m_compositorPresents = false;
};

}  // namespace ui
