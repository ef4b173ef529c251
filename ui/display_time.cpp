#include "ui/display_time.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#include "platform/event_time.h"
#include "ui/x11_display_time.h"

namespace ui {
namespace {

bool reportWanted()
{
    static const bool wanted = qEnvironmentVariableIsSet("TIRZELYA_TIMING_REPORT");
    return wanted;
}

}  // namespace

const char* sourceName(ShownSource source)
{
    switch (source) {
    case ShownSource::Presented:
        return "presented";
    case ShownSource::Frame:
        return "frame";
    case ShownSource::Composed:
        return "composed";
    case ShownSource::Window:
        return "window";
    case ShownSource::ServerTime:
        return "server";
    case ShownSource::RoundTrip:
        return "round trip";
    case ShownSource::Handed:
        return "handed";
    }
    return "handed";
}

bool knowsTheFrame(ShownSource source)
{
    return source == ShownSource::Presented || source == ShownSource::Frame || source == ShownSource::Composed
           || source == ShownSource::Window;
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

// --- one round -----------------------------------------------------------

RoundTiming::RoundTiming(DisplayTime& display, platform::SteadyTime start) : m_display(display), m_start(start)
{
    m_pressTimer.setSingleShot(true);
    QObject::connect(&m_pressTimer, &QTimer::timeout, &m_pressTimer, [this] { releasePress(); });
}

RoundTiming::~RoundTiming()
{
    if (m_display.m_current == this) {
        m_display.m_current = nullptr;
        if (m_display.m_x11)
            m_display.m_x11->stopWatching();
    }
}

void RoundTiming::paintComing(const QWidget& widget, const QRect& area)
{
    m_painted = true;
    m_display.askPresentation(widget, *this);
    if (m_display.m_x11) {
        m_display.m_x11->paintComing(widget, area, m_start);
        compositorWordAwaited(m_display.m_x11->compositorWordComing());
    }
}

platform::SteadyTime RoundTiming::shown()
{
    m_painted = true;
    if (m_display.m_x11) {
        if (const std::optional<X11DisplayTime::Moment> at = m_display.m_x11->afterPaint(m_start)) {
            m_shownSource = at->source;
            return at->at;
        }
    }
    // Wayland (and offscreen): the paint has been handed over. The
    // compositor's presentation feedback, or its frame callback, when it
    // comes, tells the moment.
    m_shownSource = ShownSource::Handed;
    return platform::steadyNow();
}

void RoundTiming::presentationAsked()
{
    m_painted = true;
    m_presentationAwaited = true;
    m_frameAwaited = true;
}

void RoundTiming::presentationAnswered(std::uint32_t clockId, std::optional<PresentedTime> presented)
{
    // The compositor answers again: its feedback is worth waiting for.
    m_display.m_presentationMute = false;
    if (!m_presentationAwaited)
        return;
    m_presentationAwaited = false;
    // A discarded paint, or a moment we cannot place, leaves the moment
    // taken once the paint was handed over.
    if (presented) {
        if (const std::optional<platform::SteadyTime> at =
                steadyOfPresented(*presented, clockId, m_start, platform::steadyNow()))
            m_presented = at;
    }
    settleHeldPress();
}

void RoundTiming::frameCallbackDone(std::uint32_t timeMs)
{
    m_display.m_frameMute = false;
    if (!m_frameAwaited)
        return;
    m_frameAwaited = false;
    // The protocol names no clock: the time counts only where it passes the
    // checks a press's stamp passes.
    const platform::StampedMoment at = platform::momentOfStamp(timeMs, m_start);
    if (at.fromStamp)
        m_frame = at.at;
    settleHeldPress();
}

void RoundTiming::compositorWordAwaited(bool awaited)
{
    m_compositorAwaited = awaited;
    settleHeldPress();
}

void RoundTiming::shownAt(ShownSource source, platform::SteadyTime at)
{
    std::optional<platform::SteadyTime>* slot = nullptr;
    switch (source) {
    case ShownSource::Presented:
        slot = &m_presented;
        break;
    case ShownSource::Composed:
        slot = &m_composed;
        break;
    case ShownSource::Window:
        slot = &m_window;
        break;
    default:
        return;
    }
    // The first word of each kind after the paint is the one.
    if (!*slot)
        *slot = at;
    settleHeldPress();
}

std::optional<std::pair<ShownSource, platform::SteadyTime>> RoundTiming::best() const
{
    const std::pair<ShownSource, const std::optional<platform::SteadyTime>*> order[] = {
        {ShownSource::Presented, &m_presented},
        {ShownSource::Frame, &m_frame},
        {ShownSource::Composed, &m_composed},
        {ShownSource::Window, &m_window},
    };
    for (const auto& [source, moment] : order) {
        if (*moment)
            return std::pair(source, **moment);
    }
    return std::nullopt;
}

bool RoundTiming::wordAwaited() const
{
    if (!m_painted || m_presented)
        return false;
    return (m_presentationAwaited && !m_display.m_presentationMute) || (m_frameAwaited && !m_display.m_frameMute)
           || m_compositorAwaited;
}

void RoundTiming::settleHeldPress()
{
    // Decided from the event loop, not from inside Qt's dispatch of the
    // display system's events.
    if (m_held && !wordAwaited())
        m_pressTimer.start(0);
}

void RoundTiming::press(std::uint64_t stamp, Decide decide)
{
    // A press held already is the one that decides.
    if (m_held)
        return;
    const auto [at, stamped] = m_display.pressed(stamp, m_start);
    m_heldAt = at;
    m_heldStamped = stamped;
    if (!wordAwaited()) {
        this->decide(decide);
        return;
    }
    m_held = std::move(decide);
    m_pressTimer.start(m_display.m_presentationWait);
}

void RoundTiming::decideHeldPress()
{
    if (!m_held)
        return;
    m_pressTimer.stop();
    m_presentationAwaited = false;
    m_frameAwaited = false;
    m_compositorAwaited = false;
    decide(std::exchange(m_held, nullptr));
}

void RoundTiming::releasePress()
{
    // The wait is over with a word still awaited: what did not answer is
    // not waited for again until it is heard (sway 1.7 on wlroots 0.15's
    // headless backend never answers the feedback, but sends the frame
    // callback). The best moment in stands; else the paint's own moment.
    if (wordAwaited()) {
        m_display.m_presentationMute = m_display.m_presentationMute || m_presentationAwaited;
        m_display.m_frameMute = m_display.m_frameMute || m_frameAwaited;
    }
    m_presentationAwaited = false;
    m_frameAwaited = false;
    m_compositorAwaited = false;
    if (Decide held = std::exchange(m_held, nullptr))
        decide(held);
}

void RoundTiming::decide(const Decide& decide)
{
    PressMoments moments{m_heldAt, std::nullopt, std::nullopt};
    if (m_painted) {
        moments.source = m_shownSource;
        if (const auto in = best()) {
            moments.source = in->first;
            moments.red = in->second;
        }
    }
    if (reportWanted()) {
        // A press before the recolour decides a round whose red square never showed.
        std::fprintf(stderr, "timing: press %s, red %s\n", m_heldStamped ? "stamp" : "handled",
                     moments.source ? sourceName(*moments.source) : "not shown");
    }
    decide(moments);
}

// --- the display system --------------------------------------------------

DisplayTime::DisplayTime(std::chrono::milliseconds presentationWait) : m_presentationWait(presentationWait) {}

DisplayTime::~DisplayTime() = default;

std::unique_ptr<RoundTiming> DisplayTime::roundStarted(platform::SteadyTime start)
{
    if (!m_x11Looked) {
        // Once, at the first round: a few round trips, part of no reaction.
        m_x11Looked = true;
        m_x11 = X11DisplayTime::forThisDisplay(
            [this](ShownSource source, platform::SteadyTime at, bool compositorWordIn) {
                if (!m_current)
                    return;
                m_current->shownAt(source, at);
                if (compositorWordIn)
                    m_current->compositorWordAwaited(false);
            },
            [this] { compositorChanged(); });
    }
    if (m_x11)
        m_x11->stopWatching();
    std::unique_ptr<RoundTiming> timing(new RoundTiming(*this, start));
    m_current = timing.get();
    return timing;
}

platform::SteadyTime DisplayTime::pressBeforeRed(std::uint64_t stamp, platform::SteadyTime notBefore)
{
    return pressed(stamp, notBefore).first;
}

std::pair<platform::SteadyTime, bool> DisplayTime::pressed(std::uint64_t stamp, platform::SteadyTime notBefore) const
{
    // Qt widens the 32-bit stamps of X11 and Wayland; the low bits are the stamp.
    const platform::StampedMoment at = platform::momentOfStamp(static_cast<std::uint32_t>(stamp), notBefore);
    return {at.at, at.fromStamp};
}

void DisplayTime::askPresentation(const QWidget& widget, RoundTiming& timing)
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
    RoundTiming* asking = &timing;
    // The answers reach the round only while it is the current one.
    const bool asked = m_presentation->askForNextCommit(
        *window,
        [this, asking, clockId](std::optional<PresentedTime> presented) {
            if (m_current == asking)
                asking->presentationAnswered(clockId, presented);
            else
                m_presentationMute = false;
        },
        [this, asking](std::uint32_t timeMs) {
            if (m_current == asking)
                asking->frameCallbackDone(timeMs);
            else
                m_frameMute = false;
        });
    if (asked)
        timing.presentationAsked();
}

void DisplayTime::compositorChanged()
{
    if (m_current)
        m_current->decideHeldPress();
}

}  // namespace ui
