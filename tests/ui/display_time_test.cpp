#include "ui/display_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "platform/clock.h"

namespace {

using namespace std::chrono_literals;
using platform::SteadyTime;

// A ListSystemCounters reply's entries as the X server sends them: each one
// padded as a whole to four bytes.
struct CounterList {
    std::vector<std::uint8_t> bytes;
    std::uint32_t count = 0;

    CounterList& add(std::uint32_t id, const std::string& name)
    {
        const std::size_t at = bytes.size();
        bytes.resize(at + (14 + name.size() + 3) / 4 * 4);
        std::memcpy(bytes.data() + at, &id, sizeof id);
        const auto length = static_cast<std::uint16_t>(name.size());
        std::memcpy(bytes.data() + at + 12, &length, sizeof length);
        std::memcpy(bytes.data() + at + 14, name.data(), name.size());
        ++count;
        return *this;
    }
};

// The list an Xvfb server gives.
CounterList serverList()
{
    CounterList list;
    for (int device = 7; device >= 2; --device)
        list.add(1295 + device, "DEVICEIDLETIME " + std::to_string(device));
    list.add(62, "IDLETIME").add(61, "SERVERTIME");
    return list;
}

TEST(SystemCounterNamed, FindsACounterBehindNamesOfEveryLength)
{
    const CounterList list = serverList();
    EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), list.bytes.size(), list.count, "SERVERTIME"), 61u);
    EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), list.bytes.size(), list.count, "IDLETIME"), 62u);
    EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), list.bytes.size(), list.count, "DEVICEIDLETIME 2"), 1297u);

    CounterList odd;
    odd.add(5, "A").add(6, "ABCDEF").add(7, "SERVERTIME");
    EXPECT_EQ(ui::systemCounterNamed(odd.bytes.data(), odd.bytes.size(), odd.count, "SERVERTIME"), 7u);
}

TEST(SystemCounterNamed, ABrokenOrShortListGivesNothing)
{
    const CounterList list = serverList();
    struct Row {
        const char* what;
        std::size_t size;
        std::uint32_t count;
        const char* name;
    };
    const Row rows[] = {
        {"no such counter", list.bytes.size(), list.count, "SERVERTIMES"},
        {"a prefix of a name is not the name", list.bytes.size(), list.count, "SERVER"},
        {"the count ends before it", list.bytes.size(), list.count - 1, "SERVERTIME"},
        {"the bytes end inside its name", list.bytes.size() - 6, list.count, "SERVERTIME"},
        {"the bytes end inside its header", list.bytes.size() - 20, list.count, "SERVERTIME"},
        {"no bytes", 0, list.count, "SERVERTIME"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), row.size, row.count, row.name), std::nullopt);
    }
}

TEST(SystemCounterNamed, ANameLengthBeyondTheBytesIsNotRead)
{
    CounterList list;
    list.add(9, "SERVERTIME");
    const std::uint16_t huge = 60000;
    std::memcpy(list.bytes.data() + 12, &huge, sizeof huge);
    EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), list.bytes.size(), list.count, "SERVERTIME"), std::nullopt);
}

// A steady moment as a compositor on CLOCK_MONOTONIC tells it.
ui::PresentedTime presentedAt(SteadyTime at)
{
    const auto sinceOrigin = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceOrigin);
    return {static_cast<std::uint64_t>(seconds.count()), static_cast<std::uint32_t>((sinceOrigin - seconds).count())};
}

TEST(DisplayTime, APresentationCountsOnlyOnTheMonotonicClockBetweenTheRoundsStartAndNow)
{
    const SteadyTime start(1000s);
    const SteadyTime now = start + 5s;
    struct Row {
        const char* what;
        ui::PresentedTime presented;
        clockid_t clock;
        std::optional<SteadyTime> expected;
    };
    const Row rows[] = {
        {"within the round", {1003, 250'000'000}, CLOCK_MONOTONIC, start + 3250ms},
        {"at the round's start", {1000, 0}, CLOCK_MONOTONIC, start},
        {"at the moment it is heard", {1005, 0}, CLOCK_MONOTONIC, now},
        {"to the nanosecond", {1003, 1}, CLOCK_MONOTONIC, start + 3s + 1ns},
        {"on the wall clock", {1003, 0}, CLOCK_REALTIME, std::nullopt},
        {"on the raw monotonic clock", {1003, 0}, CLOCK_MONOTONIC_RAW, std::nullopt},
        {"on the boot clock", {1003, 0}, CLOCK_BOOTTIME, std::nullopt},
        {"before the round's start", {999, 999'999'999}, CLOCK_MONOTONIC, std::nullopt},
        {"after it is heard", {1005, 1}, CLOCK_MONOTONIC, std::nullopt},
        {"nanoseconds of a whole second", {1003, 1'000'000'000}, CLOCK_MONOTONIC, std::nullopt},
        {"seconds past 32 bits", {std::uint64_t{1} << 40, 0}, CLOCK_MONOTONIC, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ui::steadyOfPresented(row.presented, static_cast<std::uint32_t>(row.clock), start, now),
                  row.expected);
    }
}

// A frame callback's time: the milliseconds of the monotonic clock, in 32 bits.
std::uint32_t frameTimeAt(SteadyTime at)
{
    return static_cast<std::uint32_t>(std::chrono::floor<std::chrono::milliseconds>(at.time_since_epoch()).count());
}

// The compositor played by the test on a replaced clock: the red square of
// the round that started at `start` is painted at `painted` and the press
// comes at `now`.
class DisplayTimePresentation : public testing::Test {
protected:
    static void SetUpTestSuite() { qputenv("TIRZELYA_TIMING_REPORT", "1"); }

    // The event loop runs what is due now, with no waiting.
    static void runDue() { QCoreApplication::processEvents(); }

    // The report line of the round, as the game prints it.
    std::string reportLine(ui::DisplayTime& display)
    {
        testing::internal::CaptureStderr();
        display.report(start);
        return testing::internal::GetCapturedStderr();
    }

    const SteadyTime start{1000s};
    const SteadyTime painted = start + 3s;
    SteadyTime now = painted + 2ms;
    platform::ScopedSteadyClock clock{[this] { return now; }};
    // Long enough that no wait ends within a test unless it asks for it.
    ui::DisplayTime display{std::chrono::hours(1)};
    int decided = 0;
    std::function<void()> decide = [this] { ++decided; };
};

TEST_F(DisplayTimePresentation, AnswersBeforeThePressGiveThePresentationElseTheFrameElseFallBack)
{
    const std::uint32_t monotonic = CLOCK_MONOTONIC;
    const std::uint32_t frameDone = frameTimeAt(painted + 17ms);
    struct Row {
        const char* what;
        std::uint32_t clockId;
        std::optional<ui::PresentedTime> presented;
        std::uint32_t frameTime;
        std::optional<SteadyTime> expected;
        const char* source;
    };
    const Row rows[] = {
        {"presented, and the frame done", monotonic, presentedAt(painted + 16ms), frameDone, painted + 16ms,
         "presented"},
        {"presented, the frame time implausible", monotonic, presentedAt(painted + 16ms), 0, painted + 16ms,
         "presented"},
        {"discarded, the frame done", monotonic, std::nullopt, frameDone, painted + 17ms, "frame"},
        {"presented on another clock", CLOCK_REALTIME, presentedAt(painted + 16ms), frameDone, painted + 17ms, "frame"},
        {"presented before the round's start", monotonic, presentedAt(start - 1ms), frameDone, painted + 17ms, "frame"},
        {"discarded, no frame time", monotonic, std::nullopt, 0, std::nullopt, "handed"},
        {"discarded, a frame time ahead of now", monotonic, std::nullopt, frameTimeAt(painted + 50ms), std::nullopt,
         "handed"},
        {"discarded, a frame time before the round's start", monotonic, std::nullopt, frameTimeAt(start - 1ms),
         std::nullopt, "handed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ui::DisplayTime shownOnce;
        now = painted;
        shownOnce.presentationAsked(start);
        EXPECT_EQ(shownOnce.shown(), painted);
        now = painted + 40ms;
        shownOnce.presentationAnswered(start, row.clockId, row.presented);
        shownOnce.frameCallbackDone(start, row.frameTime);
        now = painted + 200ms;
        EXPECT_FALSE(shownOnce.holdPress(start, decide)) << "nothing is awaited any more";
        EXPECT_EQ(shownOnce.drawnAt(start), row.expected);
        EXPECT_EQ(reportLine(shownOnce), std::string("timing: press handled, red ") + row.source + "\n");
    }
    EXPECT_EQ(decided, 0);
}

TEST_F(DisplayTimePresentation, APressBeforeTheAnswerWaitsForItAndIsEarly)
{
    display.presentationAsked(start);
    display.shown();
    now = painted + 5ms;
    // The frame callback is in, but the feedback may still tell better.
    display.frameCallbackDone(start, frameTimeAt(painted + 3ms));
    ASSERT_TRUE(display.holdPress(start, decide));
    runDue();
    EXPECT_EQ(decided, 0) << "decided before the compositor answered";
    // A second press while the first waits changes nothing.
    EXPECT_TRUE(display.holdPress(start, decide));

    now = painted + 20ms;
    display.presentationAnswered(start, CLOCK_MONOTONIC, presentedAt(painted + 16ms));
    EXPECT_EQ(decided, 0) << "decided inside the compositor's events";
    runDue();
    EXPECT_EQ(decided, 1);
    // The press at painted + 5 ms comes 11 ms before the presentation.
    EXPECT_EQ(display.drawnAt(start), painted + 16ms) << "the frame's time won over the presentation";
    EXPECT_EQ(reportLine(display), "timing: press handled, red presented\n");
    runDue();
    EXPECT_EQ(decided, 1);
}

TEST_F(DisplayTimePresentation, APressWaitsNoLongerThanTheWaitThenNotAgainUntilTheCompositorAnswers)
{
    ui::DisplayTime impatient{0ms};
    impatient.presentationAsked(start);
    impatient.shown();
    ASSERT_TRUE(impatient.holdPress(start, decide));
    runDue();
    EXPECT_EQ(decided, 1);
    EXPECT_EQ(impatient.drawnAt(start), std::nullopt);
    EXPECT_EQ(reportLine(impatient), "timing: press handled, red handed\n");
    // A compositor that let a press wait in vain keeps no press waiting
    // until it answers again, however late.
    const SteadyTime next = start + 10s;
    now = next + 3s;
    impatient.presentationAsked(next);
    EXPECT_FALSE(impatient.holdPress(next, decide));
    impatient.presentationAnswered(start, CLOCK_MONOTONIC, presentedAt(painted + 16ms));
    EXPECT_EQ(impatient.drawnAt(start), std::nullopt) << "an answer after the round was decided";
    EXPECT_TRUE(impatient.holdPress(next, decide));
}

TEST_F(DisplayTimePresentation, APressWaitsForTheFrameCallbackWhenTheFeedbackIsDiscarded)
{
    display.presentationAsked(start);
    display.shown();
    display.presentationAnswered(start, CLOCK_MONOTONIC, std::nullopt);
    now = painted + 5ms;
    ASSERT_TRUE(display.holdPress(start, decide));
    runDue();
    EXPECT_EQ(decided, 0) << "decided before the frame callback";
    now = painted + 20ms;
    display.frameCallbackDone(start, frameTimeAt(painted + 17ms));
    runDue();
    EXPECT_EQ(decided, 1);
    EXPECT_EQ(display.drawnAt(start), painted + 17ms);
    EXPECT_EQ(reportLine(display), "timing: press handled, red frame\n");
}

TEST_F(DisplayTimePresentation, ACompositorThatNeverAnswersTheFeedbackGivesTheFrameTime)
{
    // sway 1.7 on wlroots 0.15's headless backend: frame callbacks, but no
    // word on the feedback.
    ui::DisplayTime silent{0ms};
    silent.presentationAsked(start);
    silent.shown();
    now = painted + 20ms;
    silent.frameCallbackDone(start, frameTimeAt(painted + 17ms));
    now = painted + 200ms;
    ASSERT_TRUE(silent.holdPress(start, decide)) << "the feedback may still come";
    runDue();
    EXPECT_EQ(decided, 1);
    EXPECT_EQ(silent.drawnAt(start), painted + 17ms);
    EXPECT_EQ(reportLine(silent), "timing: press handled, red frame\n");

    // From now on a press waits for the frame callback alone.
    const SteadyTime next = start + 10s;
    const SteadyTime nextPainted = next + 3s;
    now = nextPainted;
    silent.presentationAsked(next);
    now = nextPainted + 5ms;
    ASSERT_TRUE(silent.holdPress(next, decide));
    EXPECT_EQ(decided, 1);
    now = nextPainted + 20ms;
    silent.frameCallbackDone(next, frameTimeAt(nextPainted + 17ms));
    runDue();
    EXPECT_EQ(decided, 2);
    // The press at nextPainted + 5 ms comes 12 ms before the frame.
    EXPECT_EQ(silent.drawnAt(next), nextPainted + 17ms);

    // Once the frame callback is in, a press is decided at once.
    const SteadyTime third = next + 10s;
    now = third + 3s;
    silent.presentationAsked(third);
    now = third + 3s + 20ms;
    silent.frameCallbackDone(third, frameTimeAt(third + 3s + 17ms));
    EXPECT_FALSE(silent.holdPress(third, decide));
    EXPECT_EQ(silent.drawnAt(third), third + 3s + 17ms);
}

TEST_F(DisplayTimePresentation, AnAnswerForAnEarlierRoundIsNotThisRounds)
{
    const SteadyTime next = start + 10s;
    now = next + 3s;
    display.presentationAsked(start);
    display.presentationAsked(next);
    display.presentationAnswered(start, CLOCK_MONOTONIC, presentedAt(painted + 16ms));
    EXPECT_EQ(display.drawnAt(start), std::nullopt);
    EXPECT_EQ(display.drawnAt(next), std::nullopt);
    EXPECT_TRUE(display.holdPress(next, decide)) << "the answer for this round is still awaited";
}

TEST_F(DisplayTimePresentation, APressInARoundStartedAnewIsNotHeldBehindTheEarlierRoundsPress)
{
    display.presentationAsked(start);
    ASSERT_TRUE(display.holdPress(start, decide));
    // F2 before the compositor answered: the new round's square is not red yet.
    const SteadyTime next = start + 1s;
    int decidedNext = 0;
    EXPECT_FALSE(display.holdPress(next, [&decidedNext] { ++decidedNext; }));
    display.presentationAnswered(start, CLOCK_MONOTONIC, presentedAt(painted + 16ms));
    runDue();
    EXPECT_EQ(decided, 0) << "the dropped round's press was decided";
    EXPECT_EQ(decidedNext, 0);
}

}  // namespace
