/*
 * Checks how the moment a red square reached the screen is worked out and paired with a key press,
 * first through the parsers and clock conversions, then through whole rounds. The conversion tests
 * are tables of plain values, with moments at and just past each bound. The round tests share a
 * fixture whose replaced steady clock reads `now`, so a test moves time by assigning to it and no
 * real time has to pass. A round goes from roundStarted through presentationAsked or shown to the
 * display system's answers, with a press somewhere among them. A press is either decided inside
 * press() or held until an answer or the end of the wait, and a held one is decided from the event
 * loop or by decideHeldPress. The order of assignments to `now` and of event loop runs is
 * therefore part of what each test checks.
 */
#include "ui/display_time.h"
#include "ui/x11_display_time.h"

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

    // Appends one entry: the id at offset 0, eight bytes left at zero, the name's length in two
    // bytes at offset 12 and the name from offset 14, unterminated. Numbers are copied in the
    // machine's own byte order. Returns the list so that calls can be chained.
    CounterList& add(std::uint32_t id, const std::string& name)
    {
        const std::size_t at = bytes.size();
        // Header and name are rounded up together: a 10-character name takes 24 bytes with no
        // padding, an 8-character one also takes 24, with two bytes of padding. Rounding the name
        // alone would put every later entry at the wrong offset. The resize fills the new bytes
        // with zeros, so padding and the skipped header bytes are defined.
        bytes.resize(at + (14 + name.size() + 3) / 4 * 4);
        std::memcpy(bytes.data() + at, &id, sizeof id);
        const auto length = static_cast<std::uint16_t>(name.size());
        std::memcpy(bytes.data() + at + 12, &length, sizeof length);
        std::memcpy(bytes.data() + at + 14, name.data(), name.size());
        // The count is kept apart from the bytes, as the parser takes both, and tests can make the
        // two disagree.
        ++count;
        return *this;
    }
};

// The list an Xvfb server gives.
CounterList serverList()
{
    CounterList list;
    // Devices 7 down to 2 get the ids 1302 down to 1297. Each name has 16 characters, so each
    // entry takes 14 + 16 = 30 bytes, padded to 32.
    for (int device = 7; device >= 2; --device)
        list.add(1295 + device, "DEVICEIDLETIME " + std::to_string(device));
    // SERVERTIME has to stay last: the tests of short lists cut bytes or one count off the end and
    // expect to hit this entry. The whole list is 6 * 32 + 2 * 24 = 240 bytes with 8 counters, and
    // SERVERTIME starts at byte 216.
    list.add(62, "IDLETIME").add(61, "SERVERTIME");
    return list;
}

TEST(SystemCounterNamed, FindsACounterBehindNamesOfEveryLength)
{
    // IDLETIME is also part of the DEVICEIDLETIME names that come before it, so finding 62 shows
    // that whole names are compared.
    const CounterList list = serverList();
    EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), list.bytes.size(), list.count, "SERVERTIME"), 61u);
    EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), list.bytes.size(), list.count, "IDLETIME"), 62u);
    EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), list.bytes.size(), list.count, "DEVICEIDLETIME 2"), 1297u);

    // Names of 1 and 6 characters make entries of 16 bytes (one of padding) and 20 bytes (none). A
    // parser that steps wrongly over either one misses the last entry at byte 36.
    CounterList odd;
    odd.add(5, "A").add(6, "ABCDEF").add(7, "SERVERTIME");
    EXPECT_EQ(ui::systemCounterNamed(odd.bytes.data(), odd.bytes.size(), odd.count, "SERVERTIME"), 7u);
}

TEST(SystemCounterNamed, ABrokenOrShortListGivesNothing)
{
    const CounterList list = serverList();
    struct Row {
        const char* what;
        // The size and count handed to the parser, which may be smaller than what the list really
        // holds; the bytes themselves stay whole, so a row only changes what the parser is told.
        std::size_t size;
        std::uint32_t count;
        const char* name;
    };
    // Cutting 6 of the 240 bytes leaves 234, which is four characters into the last name at byte
    // 230. Cutting 20 leaves 220, which is just the id of the last entry, without its length.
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
    // The length field of the only entry now claims 60000 bytes where the list holds 24 in all.
    // The name's own characters are still in place, so a match would mean that the length had not
    // been checked against the size.
    const std::uint16_t huge = 60000;
    std::memcpy(list.bytes.data() + 12, &huge, sizeof huge);
    EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), list.bytes.size(), list.count, "SERVERTIME"), std::nullopt);
}

// A steady moment as a compositor on CLOCK_MONOTONIC tells it.
ui::PresentedTime presentedAt(SteadyTime at)
{
    const auto sinceOrigin = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch());
    // The cast drops the fraction and the remainder becomes the nanoseconds: 1003.016 s gives
    // {1003, 16000000}. This holds for moments at or after the clock's origin; an earlier one
    // would leave a negative remainder that the unsigned fields cannot carry.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceOrigin);
    return {static_cast<std::uint64_t>(seconds.count()), static_cast<std::uint32_t>((sinceOrigin - seconds).count())};
}

TEST(DisplayTime, APresentationCountsOnlyOnTheMonotonicClockBetweenTheRoundsStartAndNow)
{
    // The round starts at 1000 s on the clock and the answer is heard at 1005 s, so the seconds in
    // the rows can be read directly against these two.
    const SteadyTime start(1000s);
    const SteadyTime now = start + 5s;
    struct Row {
        const char* what;
        ui::PresentedTime presented;
        clockid_t clock;
        std::optional<SteadyTime> expected;
    };
    // Both bounds belong to the range, and one nanosecond past either is refused. A nanosecond
    // field of 1000000000 is refused although 1004 s would lie within the round, because the field
    // must stay below a whole second. 2^40 seconds would overflow a signed 64-bit count of
    // nanoseconds, so it has to be turned down before any conversion could wrap into the valid
    // range.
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
    // Rounded down, so the result is at most a millisecond before the moment and not after it:
    // 1003.017 s gives 1003017. The cast keeps the low 32 bits, which wrap after about 49.7 days
    // of the clock.
    return static_cast<std::uint32_t>(std::chrono::floor<std::chrono::milliseconds>(at.time_since_epoch()).count());
}

// The compositor played by the test on a replaced clock: the red square of
// the round that started at `start` is painted at `painted` and the press
// comes at `now`.
class DisplayTimePresentation : public testing::Test {
protected:
    // Set once before the first test of the suite, since the tests compare the report line that a
    // decided press writes to standard error.
    static void SetUpTestSuite() { qputenv("TIRZELYA_TIMING_REPORT", "1"); }

    // The event loop runs what is due now, with no waiting.
    static void runDue() { QCoreApplication::processEvents(); }

    // A press without a stamp, whose moment is `now`; its decision's
    // moments and the report line land in the fixture.
    void press(ui::RoundTiming& timing)
    {
        // The capture covers only this call. A press decided at once leaves its line here; a held
        // one leaves it in a later capture, which is why `reported` is appended to and not
        // replaced. Captures must not overlap, as GoogleTest allows one at a time.
        testing::internal::CaptureStderr();
        timing.press(0, decide);
        reported += testing::internal::GetCapturedStderr();
    }
    // The event loop runs what is due, and the report of a press decided
    // meanwhile is kept.
    void runDueReported()
    {
        testing::internal::CaptureStderr();
        runDue();
        reported += testing::internal::GetCapturedStderr();
    }

    // The order of these members matters: `painted` and `now` are computed from the ones above
    // them, and `display` comes after `clock`, so it is built once the clock is replaced and
    // destroyed before the real one returns.
    const SteadyTime start{1000s};
    const SteadyTime painted = start + 3s;
    SteadyTime now = painted + 2ms;
    // Reads `now` at each call, so an assignment in a test takes effect at once.
    platform::ScopedSteadyClock clock{[this] { return now; }};
    // Long enough that no wait ends within a test unless it asks for it.
    ui::DisplayTime display{std::chrono::hours(1)};
    // Counts decisions, so a test can tell a press decided twice from one decided once; `moments`
    // alone keeps just the last decision.
    int decided = 0;
    std::optional<ui::PressMoments> moments;
    std::string reported;
    ui::RoundTiming::Decide decide = [this](const ui::PressMoments& m) {
        ++decided;
        moments = m;
    };
};

TEST_F(DisplayTimePresentation, AnswersBeforeThePressGiveThePresentationElseTheFrameElseFallBack)
{
    // The cases run from the best source to the worst: a plausible presentation gives painted + 16
    // ms, otherwise a plausible frame time gives painted + 17 ms, otherwise there is no moment and
    // the report says "handed".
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
        // A new one for each row, because a DisplayTime remembers between rounds whether the
        // compositor has answered.
        ui::DisplayTime shownOnce;
        const std::unique_ptr<ui::RoundTiming> timing = shownOnce.roundStarted(start);
        now = painted;
        timing->presentationAsked();
        EXPECT_EQ(timing->shown(), painted);
        // Both answers are heard at painted + 40 ms. That is after the good times of 16 and 17 ms,
        // yet before the frame time of painted + 50 ms, which is what makes that one lie ahead of
        // now.
        now = painted + 40ms;
        timing->presentationAnswered(row.clockId, row.presented);
        timing->frameCallbackDone(row.frameTime);
        now = painted + 200ms;
        // Cleared for each row. `moments` still holds the previous row's values, so the count of 1
        // is what shows that they are new.
        decided = 0;
        reported.clear();
        press(*timing);
        EXPECT_EQ(decided, 1) << "nothing is awaited any more: decided at once";
        ASSERT_TRUE(moments);
        EXPECT_EQ(moments->red, row.expected);
        EXPECT_EQ(moments->press, painted + 200ms);
        EXPECT_EQ(reported, std::string("timing: press handled, red ") + row.source + "\n");
    }
}

TEST_F(DisplayTimePresentation, APressBeforeTheAnswerWaitsForItAndIsEarly)
{
    // Uses the fixture's one-hour wait, so only the compositor's answer can end the hold.
    const std::unique_ptr<ui::RoundTiming> timing = display.roundStarted(start);
    timing->presentationAsked();
    timing->shown();
    now = painted + 5ms;
    // The frame callback is in, but the feedback may still tell better.
    timing->frameCallbackDone(frameTimeAt(painted + 3ms));
    press(*timing);
    ASSERT_TRUE(timing->pressHeld());
    runDue();
    EXPECT_EQ(decided, 0) << "decided before the compositor answered";
    // A second press while the first waits changes nothing.
    now = painted + 10ms;
    // The first press stays the one that counts: below, its moment of painted + 5 ms is expected,
    // and a single decision.
    press(*timing);

    now = painted + 20ms;
    // The answer only makes the decision due; it is carried out by the next run of the event loop,
    // so the callback does not run inside the compositor's own event handling.
    timing->presentationAnswered(CLOCK_MONOTONIC, presentedAt(painted + 16ms));
    EXPECT_EQ(decided, 0) << "decided inside the compositor's events";
    runDueReported();
    EXPECT_EQ(decided, 1);
    // The press at painted + 5 ms comes 11 ms before the presentation.
    ASSERT_TRUE(moments);
    EXPECT_EQ(moments->press, painted + 5ms);
    EXPECT_EQ(moments->red, painted + 16ms) << "the frame's time won over the presentation";
    EXPECT_EQ(reported, "timing: press handled, red presented\n");
    // One more run shows that neither the second press nor a leftover timer brings another
    // decision.
    runDue();
    EXPECT_EQ(decided, 1);
}

TEST_F(DisplayTimePresentation, APressWaitsNoLongerThanTheWaitThenNotAgainUntilTheCompositorAnswers)
{
    // A wait of zero is over at the next run of the event loop, but not before it, so the press is
    // still seen as held.
    ui::DisplayTime impatient{0ms};
    // This round is kept alive to the end of the test, because its late answer must still have
    // somewhere to arrive.
    std::unique_ptr<ui::RoundTiming> timing = impatient.roundStarted(start);
    timing->presentationAsked();
    timing->shown();
    press(*timing);
    ASSERT_TRUE(timing->pressHeld());
    runDueReported();
    EXPECT_EQ(decided, 1);
    ASSERT_TRUE(moments);
    EXPECT_EQ(moments->red, std::nullopt);
    EXPECT_EQ(reported, "timing: press handled, red handed\n");
    // A compositor that let a press wait in vain keeps no press waiting
    // until it answers again, however late.
    const SteadyTime next = start + 10s;
    now = next + 3s;
    // Neither feedback nor frame callback has ever come from this compositor, so nothing is
    // awaited here and the press is decided inside press(), without a run of the event loop.
    const std::unique_ptr<ui::RoundTiming> nextTiming = impatient.roundStarted(next);
    nextTiming->presentationAsked();
    press(*nextTiming);
    EXPECT_EQ(decided, 2) << "held for a compositor that keeps silent";
    // It answers, late, for the first round: the answer counts for nothing
    // decided, but a press waits for it again.
    timing->presentationAnswered(CLOCK_MONOTONIC, presentedAt(painted + 16ms));
    // Only pressHeld is checked: the late answer to the first round was enough to make presses
    // wait again in a later one.
    const std::unique_ptr<ui::RoundTiming> third = impatient.roundStarted(next + 10s);
    third->presentationAsked();
    press(*third);
    EXPECT_TRUE(third->pressHeld());
}

TEST_F(DisplayTimePresentation, APressWaitsForTheFrameCallbackWhenTheFeedbackIsDiscarded)
{
    const std::unique_ptr<ui::RoundTiming> timing = display.roundStarted(start);
    timing->presentationAsked();
    timing->shown();
    // An empty answer means that the feedback was discarded. It ends the wait for a presentation
    // but not the wait for the frame callback, so the press below is still held.
    timing->presentationAnswered(CLOCK_MONOTONIC, std::nullopt);
    now = painted + 5ms;
    press(*timing);
    ASSERT_TRUE(timing->pressHeld());
    runDue();
    EXPECT_EQ(decided, 0) << "decided before the frame callback";
    now = painted + 20ms;
    timing->frameCallbackDone(frameTimeAt(painted + 17ms));
    runDueReported();
    EXPECT_EQ(decided, 1);
    ASSERT_TRUE(moments);
    EXPECT_EQ(moments->red, painted + 17ms);
    EXPECT_EQ(reported, "timing: press handled, red frame\n");
}

TEST_F(DisplayTimePresentation, ACompositorThatNeverAnswersTheFeedbackGivesTheFrameTime)
{
    // sway 1.7 on wlroots 0.15's headless backend: frame callbacks, but no
    // word on the feedback.
    ui::DisplayTime silent{0ms};
    {
        // The frame time is in before the press, and still the press is held once for the
        // feedback. When the zero wait ends without it, the frame time is used instead of giving
        // up on a moment.
        const std::unique_ptr<ui::RoundTiming> timing = silent.roundStarted(start);
        timing->presentationAsked();
        timing->shown();
        now = painted + 20ms;
        timing->frameCallbackDone(frameTimeAt(painted + 17ms));
        now = painted + 200ms;
        press(*timing);
        ASSERT_TRUE(timing->pressHeld()) << "the feedback may still come";
        runDueReported();
        EXPECT_EQ(decided, 1);
        ASSERT_TRUE(moments);
        EXPECT_EQ(moments->red, painted + 17ms);
        EXPECT_EQ(reported, "timing: press handled, red frame\n");
    }

    // From now on a press waits for the frame callback alone.
    const SteadyTime next = start + 10s;
    const SteadyTime nextPainted = next + 3s;
    {
        now = nextPainted;
        const std::unique_ptr<ui::RoundTiming> timing = silent.roundStarted(next);
        timing->presentationAsked();
        now = nextPainted + 5ms;
        press(*timing);
        ASSERT_TRUE(timing->pressHeld());
        // The event loop must not run between the press and the frame callback: the wait is zero
        // here, and a run would end it before the frame time is in.
        EXPECT_EQ(decided, 1);
        now = nextPainted + 20ms;
        timing->frameCallbackDone(frameTimeAt(nextPainted + 17ms));
        runDue();
        EXPECT_EQ(decided, 2);
        // The press at nextPainted + 5 ms comes 12 ms before the frame.
        EXPECT_EQ(moments->red, nextPainted + 17ms);
    }

    // Once the frame callback is in, a press is decided at once.
    const SteadyTime third = next + 10s;
    now = third + 3s;
    // With the feedback no longer awaited and the frame time already known, nothing is left to
    // wait for, so the third decision comes without a run of the event loop.
    const std::unique_ptr<ui::RoundTiming> timing = silent.roundStarted(third);
    timing->presentationAsked();
    now = third + 3s + 20ms;
    timing->frameCallbackDone(frameTimeAt(third + 3s + 17ms));
    press(*timing);
    EXPECT_EQ(decided, 3);
    EXPECT_EQ(moments->red, third + 3s + 17ms);
}

TEST_F(DisplayTimePresentation, APressBeforeTheRedSquareIsDecidedAtOnceAndNotShown)
{
    const std::unique_ptr<ui::RoundTiming> timing = display.roundStarted(start);
    // Neither presentationAsked nor shown has been called, so the round has no red square yet. The
    // report then says "not shown", unlike "handed", which stands for a square that was painted
    // but whose moment on the screen is unknown.
    now = start + 1s;
    press(*timing);
    EXPECT_EQ(decided, 1);
    ASSERT_TRUE(moments);
    EXPECT_EQ(moments->source, std::nullopt);
    EXPECT_EQ(reported, "timing: press handled, red not shown\n");
}

TEST_F(DisplayTimePresentation, APressInARoundStartedAnewIsNotHeldBehindTheEarlierRoundsPress)
{
    std::unique_ptr<ui::RoundTiming> timing = display.roundStarted(start);
    timing->presentationAsked();
    press(*timing);
    ASSERT_TRUE(timing->pressHeld());
    // F2 before the compositor answered: the new round's square is not red yet.
    const SteadyTime next = start + 1s;
    // Dropping the round drops its held press undecided, so the single decision counted below
    // belongs to the new round alone.
    timing.reset();
    const std::unique_ptr<ui::RoundTiming> nextTiming = display.roundStarted(next);
    press(*nextTiming);
    EXPECT_EQ(decided, 1) << "the new round's press waited";
    EXPECT_EQ(moments->source, std::nullopt);
    runDue();
    EXPECT_EQ(decided, 1) << "the dropped round's press was decided";
}

// What the game does before it drops a round (F6) or when the compositor
// goes away: a held press is decided at once with the moment known so far.
TEST_F(DisplayTimePresentation, AHeldPressIsDecidedAtOnceWithWhatIsKnownWhenTheRoundMustEnd)
{
    struct Row {
        const char* what;
        bool frameIn;
        std::optional<SteadyTime> red;
        const char* source;
    };
    // Both rows can share the fixture's `display`: its wait of an hour does not run out, so the
    // first row does not teach it that the compositor is silent.
    const Row rows[] = {
        {"with the frame callback in", true, painted + 3ms, "frame"},
        {"with no word in", false, std::nullopt, "handed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<ui::RoundTiming> timing = display.roundStarted(start);
        now = painted;
        timing->presentationAsked();
        timing->shown();
        now = painted + 5ms;
        if (row.frameIn)
            timing->frameCallbackDone(frameTimeAt(painted + 3ms));
        decided = 0;
        reported.clear();
        press(*timing);
        ASSERT_TRUE(timing->pressHeld());
        testing::internal::CaptureStderr();
        // Decides inside the call, with no run of the event loop, since the round may be gone
        // before the next one. A frame time already in is used even though the feedback is still
        // open.
        timing->decideHeldPress();
        reported += testing::internal::GetCapturedStderr();
        EXPECT_EQ(decided, 1) << "not decided at once";
        EXPECT_FALSE(timing->pressHeld());
        ASSERT_TRUE(moments);
        EXPECT_EQ(moments->press, painted + 5ms);
        EXPECT_EQ(moments->red, row.red);
        EXPECT_EQ(reported, std::string("timing: press handled, red ") + row.source + "\n");
        // The answer that comes later decides nothing more.
        timing->presentationAnswered(CLOCK_MONOTONIC, presentedAt(painted + 16ms));
        runDue();
        EXPECT_EQ(decided, 1);
    }
}

// On X11 under a compositing manager: the compositor's presentation beats
// its drawing onto the screen, which beats the window's own drawing.
TEST_F(DisplayTimePresentation, OnX11TheCompositorsWordIsAwaitedAndTheBestSourceWins)
{
    struct Row {
        const char* what;
        // What the display system tells after the press, in order, each word with its own moment.
        std::vector<std::pair<ui::ShownSource, SteadyTime>> words;
        // Whether the compositor's word is declared complete. If not, only the end of the zero
        // wait releases the press, and the best moment told so far is used.
        bool wordIn;
        std::optional<SteadyTime> red;
        const char* source;
    };
    const Row rows[] = {
        {"window, composed, presented",
         {{ui::ShownSource::Window, painted},
          {ui::ShownSource::Composed, painted + 9ms},
          {ui::ShownSource::Presented, painted + 16ms}},
         true,
         painted + 16ms,
         "presented"},
        {"window, composed",
         {{ui::ShownSource::Window, painted}, {ui::ShownSource::Composed, painted + 9ms}},
         true,
         painted + 9ms,
         "composed"},
        {"only the window, the wait over", {{ui::ShownSource::Window, painted}}, false, painted, "window"},
        {"nothing, the wait over", {}, false, std::nullopt, "handed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new one for each row, so a wait that ran out in one row cannot change whether the next
        // row's press is held.
        ui::DisplayTime impatient{0ms};
        const std::unique_ptr<ui::RoundTiming> timing = impatient.roundStarted(start);
        now = painted;
        timing->shown();
        timing->compositorWordAwaited(true);
        // `now` stays here while later moments such as painted + 16 ms are told; shownAt is
        // expected to hand them back unchanged.
        now = painted + 5ms;
        decided = 0;
        reported.clear();
        press(*timing);
        ASSERT_TRUE(timing->pressHeld()) << "decided before the compositor's word";
        for (const auto& [source, at] : row.words)
            timing->shownAt(source, at);
        if (row.wordIn)
            timing->compositorWordAwaited(false);
        EXPECT_EQ(decided, 0) << "decided inside the display system's events";
        runDueReported();
        EXPECT_EQ(decided, 1);
        ASSERT_TRUE(moments);
        EXPECT_EQ(moments->red, row.red);
        EXPECT_EQ(reported, std::string("timing: press handled, red ") + row.source + "\n");
    }
}

TEST(SteadyOfUst, APresentCompletionCountsOnlyBetweenThePaintAndNow)
{
    const SteadyTime paint(1000s);
    const SteadyTime now = paint + 50ms;
    struct Row {
        const char* what;
        std::uint64_t ust;
        std::optional<SteadyTime> expected;
    };
    // The count is in microseconds: 1000016667 is 1000.016667 s, one frame at 60 Hz after the
    // paint. Both bounds belong to the range, and one microsecond after now is refused. Zero
    // stands for no time at all, and 2^62 microseconds would overflow a signed 64-bit count of
    // nanoseconds when multiplied by 1000.
    const Row rows[] = {
        {"a frame after the paint", 1'000'016'667, paint + 16667us},
        {"at the paint", 1'000'000'000, paint},
        {"at the moment it is heard", 1'000'050'000, now},
        {"a frame before the paint", 999'983'333, std::nullopt},
        {"after it is heard", 1'000'050'001, std::nullopt},
        {"no time", 0, std::nullopt},
        {"past any real clock", std::uint64_t{1} << 62, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ui::steadyOfUst(row.ust, paint, now), row.expected);
    }
}

}  // namespace
