/*
 * Checks the rules of a reaction game: a moving blue square turns red after a delay, and a press
 * wins or loses by its distance from that moment. Time is a plain value which the tests move by
 * hand and pass to start, tick, recolourShown and press, so nothing waits for a real clock. A
 * round is started, ticked past its planned moment, told when the red square was shown, and then
 * pressed; several tests leave out a step to pin what happens then. The fixed and the random delay
 * judge the same press by different rules. Motion, placement and text helpers are tested directly,
 * and the fixtures seed the shared random generator first so that runs repeat.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <set>
#include <vector>

#include "game/colors.h"
#include "game/round.h"
#include "platform/random.h"
#include "storage/game_parameters.h"

namespace {

using namespace game;

// A count of milliseconds, fractions kept, on the steady clock's own scale.
platform::SteadyClock::duration msSpan(double ms)
{
    // Rounds to the nearest clock tick instead of cutting off, because many decimal fractions such
    // as 99.6 have no exact double and could land one tick low.
    return std::chrono::round<platform::SteadyClock::duration>(std::chrono::duration<double, std::milli>(ms));
}

// googletest builds a new fixture for each test, so the clock, the parameters and the round start
// afresh there; the rows of a table inside one test share them.
struct RoundTest : testing::Test {
    platform::SteadyTime now = platform::SteadyTime(std::chrono::hours(1000));
    // Field of 600 by 500 pixels, recolour planned 7000 ms after the start, reaction limit 350 ms.
    // The expected numbers below are worked out from these values.
    storage::GameParameters parameters{600, 500, 7000, 350};
    Round round;
    PressResult lastPress;

    void SetUp() override { platform::seedRandom(1); }

    void advance(double ms) { now += msSpan(ms); }

    // Starts a round, lets the recolour tick come `lateMs` after the planned
    // moment, then presses `reactionMs` after it.
    void playRound(double lateMs, double reactionMs)
    {
        round.start(parameters, now);
        // lateMs has to be above 0: a tick exactly at the planned moment does not recolour yet,
        // and the assertion below would fail.
        advance(parameters.recolorDelayMs + lateMs);
        ASSERT_TRUE(round.tick(now));
        advance(reactionMs);
        // The reaction runs from the tick's reading, so lateMs adds nothing to it: with lateMs 20
        // and reactionMs 350 the press comes 7370 ms after the start and still counts as 350.
        lastPress = round.press(now, parameters.reactionLimitMs);
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // lastPress from an earlier round.
        ASSERT_NE(lastPress.outcome, PressOutcome::NoRound);
    }
};

// The limit is compared with the rounded time, and equality wins: 99.6 ms becomes 100 and wins
// against a limit of 100, while 351 loses against 350.
TEST_F(RoundTest, ReactionDecidesTheRound)
{
    const struct {
        const char* row;
        double reactionMs;
        std::int32_t limit;
        RoundState state;
        std::int32_t shownMs;
        const char* text;
    } cases[] = {
        {"equal to the limit wins", 350, 350, RoundState::Won, 350, "0,350"},
        {"one over the limit loses", 351, 350, RoundState::Lost, 351, "0,351"},
        {"in the very millisecond", 0, 350, RoundState::Won, 0, "0,000"},
        {"rounded up to the limit", 99.6, 100, RoundState::Won, 100, "0,100"},
        {"slow, over a second", 1234, 500, RoundState::Lost, 1234, "1,234"},
        {"over a minute keeps the minutes", 60200, 500, RoundState::Lost, 60200, "60,200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // playRound passes the limit from parameters to press, so each row sets it there first.
        parameters.reactionLimitMs = c.limit;
        playRound(20, c.reactionMs);
        EXPECT_EQ(round.state(), c.state);
        EXPECT_EQ(lastPress.reactionMs, c.shownMs);
        EXPECT_EQ(round.lastPress().reactionMs, c.shownMs);
        EXPECT_EQ(msToText(lastPress.reactionMs), c.text);
        EXPECT_FALSE(lastPress.early);
        EXPECT_EQ(lastPress.outcome, c.state == RoundState::Won ? PressOutcome::Won : PressOutcome::Lost);
    }
}

// The planned moment itself is still blue; the change needs a tick strictly after it, and tick
// returns true for that one change alone.
TEST_F(RoundTest, RecolourComesInTheFirstTickAfterThePlannedMoment)
{
    round.start(parameters, now);
    EXPECT_EQ(round.state(), RoundState::Playing);
    EXPECT_EQ(round.squareColour(), colors::Blue);
    advance(7000);
    EXPECT_FALSE(round.tick(now)) << "strictly later than the planned moment";
    advance(30);
    EXPECT_TRUE(round.tick(now));
    EXPECT_EQ(round.squareColour(), colors::Red);
    // The tick came 7030 ms after the start and the press at 7230. The result is 200, not 230,
    // since the late tick moves the zero point.
    advance(200);
    EXPECT_EQ(round.press(now, 350).reactionMs, 200) << "measured from the recolour tick's reading";
    round.start(parameters, now);
    advance(8000);
    ASSERT_TRUE(round.tick(now));
    advance(50);
    EXPECT_FALSE(round.tick(now)) << "only once";
}

// recolourShown moves the zero point from the tick to the later moment of display. Tick at 7010,
// shown at 7013, press at 7163: the reaction is 150, where counting from the tick would give 153.
TEST_F(RoundTest, TheReactionRunsFromTheMomentTheRedSquareWasShown)
{
    round.start(parameters, now);
    advance(7010);
    ASSERT_TRUE(round.tick(now));
    advance(3);
    round.recolourShown(now);
    advance(150);
    EXPECT_EQ(round.press(now, 350).reactionMs, 150);
}

// The time is stored as a magnitude with the sign apart in early: 4500 - 7000 = -2500 becomes 2500
// with early set. Code that reads reactionMs alone can't tell early from late.
TEST_F(RoundTest, EarlyPressLosesAndCarriesItsSign)
{
    round.start(parameters, now);
    advance(4500);
    const PressResult press = round.press(now, parameters.reactionLimitMs);
    EXPECT_EQ(press.outcome, PressOutcome::Lost);
    EXPECT_EQ(round.state(), RoundState::Lost);
    EXPECT_EQ(press.reactionMs, 2500);
    EXPECT_TRUE(press.early);
}

// Rounding comes before the sign is taken. An offset of -0.5 ms rounds to 0, so the press is on
// time and wins; -0.7 rounds to -1, so it is early by 1 and loses.
TEST_F(RoundTest, TheSignComesFromTheIntervalInWholeMilliseconds)
{
    const struct {
        const char* row;
        double offsetMs;  // from the planned recolour
        PressOutcome outcome;
        std::int32_t reactionMs;
        bool early;
    } cases[] = {
        {"0.3 ms early is on time", -0.3, PressOutcome::Won, 0, false},
        {"0.45 ms early is on time", -0.45, PressOutcome::Won, 0, false},
        {"half a millisecond early is on time, ties to even", -0.5, PressOutcome::Won, 0, false},
        {"1.5 ms early rounds to 2, ties to even", -1.5, PressOutcome::Lost, 2, true},
        {"2.5 ms early rounds to 2, ties to even", -2.5, PressOutcome::Lost, 2, true},
        {"0.7 ms early is early", -0.7, PressOutcome::Lost, 1, true},
        {"1.4 ms early", -1.4, PressOutcome::Lost, 1, true},
        {"0.4 ms late", 0.4, PressOutcome::Won, 0, false},
        {"a nanosecond early", -0.000001, PressOutcome::Won, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        round.start(parameters, now);
        // No tick has run, so the offset counts from the planned moment. The clock itself stays
        // put; the press just gets a later moment.
        const PressResult press = round.press(now + msSpan(parameters.recolorDelayMs + c.offsetMs), 350);
        EXPECT_EQ(press.outcome, c.outcome);
        EXPECT_EQ(press.reactionMs, c.reactionMs);
        EXPECT_EQ(press.early, c.early);
    }
}

// With the fixed delay a press may overtake the tick that would have recoloured the square. It is
// then measured from the plan, 7030 - 7000 = 30, and wins although the square was still blue.
TEST_F(RoundTest, PressBeforeTheRecolourTickCountsFromThePlannedMoment)
{
    round.start(parameters, now);
    advance(7000 + 30);
    const PressResult press = round.press(now, parameters.reactionLimitMs);
    EXPECT_EQ(press.outcome, PressOutcome::Won);
    EXPECT_EQ(round.state(), RoundState::Won);
    EXPECT_EQ(press.reactionMs, 30);
}

TEST_F(RoundTest, VeryLatePressSaturates)
{
    // Thirty days are 2592000000 ms, more than the 2147483647 a 32-bit count holds, so the result
    // must stop at the maximum and not wrap to a negative, winning time. The literal 30.0 keeps
    // the product itself out of int arithmetic.
    playRound(1, 30.0 * 86400000);
    EXPECT_EQ(round.state(), RoundState::Lost);
    EXPECT_EQ(lastPress.reactionMs, INT32_MAX);
    EXPECT_EQ(msToText(lastPress.reactionMs), "2147483,647");
}

// Once a round is decided or dropped, a further press answers NoRound with 0 and leaves both the
// state and the stored last press alone. Dropping a won round returns to Welcome but keeps its 45
// ms.
TEST_F(RoundTest, PressesOutsideARoundChangeNothing)
{
    const struct {
        const char* row;
        double pressAtMs;  // from the start; 0 leaves no round decided
        bool dropped;
        RoundState state;
        std::int32_t lastReactionMs;
    } cases[] = {
        {"before any round", 0, false, RoundState::Welcome, 0},
        {"won", 7045, false, RoundState::Won, 45},
        {"lost", 6000, false, RoundState::Lost, 1000},
        {"dropped for a dialog", 7045, true, RoundState::Welcome, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // A fresh Round clears the last press, which would otherwise carry over from the row
        // before.
        round = Round{};
        round.start(parameters, now);
        if (c.pressAtMs > 0)
            round.press(now + msSpan(c.pressAtMs), 350);
        else
            round.drop();
        if (c.dropped)
            round.drop();
        ASSERT_EQ(round.state(), c.state);

        // 8000 ms is past the planned 7000, so a round still running would recolour at this tick.
        advance(8000);
        EXPECT_FALSE(round.tick(now)) << "no recolour outside a round";
        EXPECT_EQ(round.squareColour(), colors::Blue);
        const PressResult again = round.press(now, 350);
        EXPECT_EQ(again.outcome, PressOutcome::NoRound);
        EXPECT_EQ(again.reactionMs, 0);
        EXPECT_EQ(round.state(), c.state);
        EXPECT_EQ(round.lastPress().reactionMs, c.lastReactionMs);
    }
}

// A second start discards the old plan and the red colour. The old moment has already passed, so a
// plan left over would make the tick after 7000 ms return true.
TEST_F(RoundTest, NewRoundReplacesARunningOne)
{
    round.start(parameters, now);
    advance(8000);
    ASSERT_TRUE(round.tick(now));
    round.start(parameters, now);
    EXPECT_EQ(round.squareColour(), colors::Blue);
    advance(7000);
    EXPECT_FALSE(round.tick(now)) << "planned afresh from the new start";
    advance(1);
    EXPECT_TRUE(round.tick(now));
}

TEST_F(RoundTest, ARoundMovesTheSquareOnItsOwnField)
{
    parameters.fieldWidth = 100;
    parameters.fieldHeight = 80;
    round.start(parameters, now);
    // The square is 60 pixels wide, which leaves 100 - 60 = 40 pixels of room across and 20 down.
    // A start position lies below that, at most 39 and 19; motion may reach the bound itself.
    EXPECT_LE(round.square().x, 39);
    EXPECT_LE(round.square().y, 19);
    // The running round must keep the field it was started with. If it read this new width, the
    // bound would be 1140 and the square could wander past 40.
    parameters.fieldWidth = 1200;
    for (int i = 0; i < 200; ++i) {
        round.tick(now);
        ASSERT_LE(round.square().x, 40) << "the size it started with";
        ASSERT_LE(round.square().y, 20);
    }
}

// The drawn delay lies between the set delay and twice it, both ends included. A negative setting
// is taken as 0, and twice INT32_MAX, 4294967294, needs the 64-bit delayMs.
TEST_F(RoundTest, TheRandomDelayIsDrawnFromTheSetDelayToTwiceIt)
{
    const struct {
        const char* row;
        std::int32_t delayMs;
        std::int64_t least, most;
    } cases[] = {
        {"the least setting", 3000, 3000, 6000},
        {"one millisecond", 1, 1, 2},
        {"the largest a file holds: twice it needs 64 bits", INT32_MAX, INT32_MAX, 2 * std::int64_t{INT32_MAX}},
        {"zero: nothing to draw", 0, 0, 0},
        // A delay below 0 plays as 0 does with the fixed delay: red at the first tick.
        {"negative: drawn as 0", -5000, 0, 0},
        {"minus one: drawn as 0", -1, 0, 0},
        {"the least a file holds: drawn as 0", INT32_MIN, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        parameters.recolorDelayMs = c.delayMs;
        // The extremes start the wrong way round so that the first draw replaces both.
        std::int64_t least = INT64_MAX, most = INT64_MIN;
        for (int i = 0; i < 2000; ++i) {
            round.start(parameters, now, DelayMode::Random);
            ASSERT_EQ(round.delayMode(), DelayMode::Random);
            least = std::min(least, round.delayMs());
            most = std::max(most, round.delayMs());
        }
        EXPECT_GE(least, c.least);
        EXPECT_LE(most, c.most);
        // 2000 draws reach within a hundredth of the range of either end, or both ends of a short one.
        const std::int64_t near = (c.most - c.least) / 100;
        // For 3000 to 6000 the margin is 30 ms, and 2000 uniform draws all miss such an end with a
        // chance of about two in a billion. For 1 to 2 the margin is 0, so both values must turn
        // up.
        EXPECT_LE(least, c.least + near);
        EXPECT_GE(most, c.most - near);

        // The square turns red after the drawn delay, not the set one.
        round.start(parameters, now, DelayMode::Random);
        const auto drawn = std::chrono::milliseconds(round.delayMs());
        EXPECT_FALSE(round.tick(now + drawn)) << "strictly later than the drawn moment";
        EXPECT_TRUE(round.tick(now + drawn + std::chrono::nanoseconds(1)));
    }
}

// Delay and start position come from the shared generator, so a substituted source or a seed
// decides them.
TEST_F(RoundTest, TheDrawTakesTheProgramsGenerator)
{
    parameters.recolorDelayMs = 3000;
    {
        // Near the top, each draw another: a constant would be thrown away for ever.
        const platform::ScopedRandomSource highest([i = std::uint64_t{0}]() mutable { return UINT64_MAX - i++; });
        round.start(parameters, now, DelayMode::Random);
        // The topmost random values give exactly twice the set delay, which shows that the upper
        // end belongs to the range.
        EXPECT_EQ(round.delayMs(), 6000);
    }
    {
        const platform::ScopedRandomSource lowest([i = std::uint64_t{0}]() mutable { return i++; });
        round.start(parameters, now, DelayMode::Fixed);
        EXPECT_EQ(round.delayMs(), 3000) << "the fixed delay draws nothing";
    }
    // The same seed, the same delays and the same motion.
    std::vector<std::int64_t> delays[2];
    std::vector<double> positions[2];
    for (auto run : {0, 1}) {
        // Seeding again before each run restarts the sequence; without it the second run would go
        // on where the first stopped and the lists would differ.
        platform::seedRandom(99);
        for (int i = 0; i < 20; ++i) {
            round.start(parameters, now, DelayMode::Random);
            delays[run].push_back(round.delayMs());
            positions[run].push_back(round.square().x);
        }
    }
    EXPECT_EQ(delays[0], delays[1]);
    EXPECT_EQ(positions[0], positions[1]);
}

TEST_F(RoundTest, TheRandomDelayIsUniform)
{
    // 3000 ... 6000 in ten bins of 300 ms (the last one takes 6000 too):
    // 20000 draws leave each bin 2000 +- 3.5 standard deviations.
    parameters.recolorDelayMs = 3000;
    int bins[10] = {};
    for (int i = 0; i < 20000; ++i) {
        round.start(parameters, now, DelayMode::Random);
        // A delay of 6000 gives (6000 - 3000) / 300 = 10, one past the last bin, so the index is
        // held at 9.
        ++bins[std::min<std::int64_t>((round.delayMs() - 3000) / 300, 9)];
    }
    for (int bin = 0; bin < 10; ++bin) {
        SCOPED_TRACE(bin);
        // The standard deviation of a bin is the root of 20000 * 0.1 * 0.9, about 42.4, and 3.5 of
        // them make about 148. The fixed seed makes the counts the same from run to run.
        EXPECT_GT(bins[bin], 2000 - 150);
        EXPECT_LT(bins[bin], 2000 + 150);
    }
}

// With the random delay the zero point is the moment the red square was shown. Anything before it
// is early by at least 1 ms, even where rounding gives 0; a rounded time from 0 to 99 is a false
// start and loses; from 100 up to the limit it wins.
TEST_F(RoundTest, WithTheRandomDelayOnlyWhatWasSeenCounts)
{
    using std::chrono::nanoseconds;
    // One count of the clock, whatever its period: the smallest distance it can tell apart.
    const nanoseconds tick = platform::SteadyClock::duration(1);
    const struct {
        const char* row;
        nanoseconds shownAfterDrawn;  // negative: never shown
        nanoseconds pressAfterShown;  // from the drawn moment when never shown
        PressOutcome outcome;
        std::int32_t reactionMs;
        bool early;
        bool falseStart;
    } cases[] = {
        // Early, but less than half a millisecond: never "-0".
        {"one tick before the shown moment is early by 1", msSpan(16), -tick, PressOutcome::Lost, 1, true, false},
        {"0.5 ms before rounds to 0, ties to even: early by 1", msSpan(16), msSpan(-0.5), PressOutcome::Lost, 1, true,
         false},
        {"0.6 ms before rounds to 1", msSpan(16), msSpan(-0.6), PressOutcome::Lost, 1, true, false},
        {"1.5 ms before rounds to 2", msSpan(16), msSpan(-1.5), PressOutcome::Lost, 2, true, false},
        {"after the drawn moment but before the red square is early", msSpan(16), msSpan(-10), PressOutcome::Lost, 10,
         true, false},
        {"early by a whole second", msSpan(16), msSpan(-1000.4), PressOutcome::Lost, 1000, true, false},
        {"at the shown moment is a false start", msSpan(16), nanoseconds(0), PressOutcome::Lost, 0, false, true},
        {"99 ms after is a false start", msSpan(16), msSpan(99), PressOutcome::Lost, 99, false, true},
        {"99.4 ms rounds to 99: a false start", msSpan(16), msSpan(99.4), PressOutcome::Lost, 99, false, true},
        {"99.5 ms rounds to 100, ties to even: counted", msSpan(16), msSpan(99.5), PressOutcome::Won, 100, false,
         false},
        {"100 ms after is a reaction", msSpan(16), msSpan(100), PressOutcome::Won, 100, false, false},
        {"100.5 ms rounds to 100, ties to even", msSpan(16), msSpan(100.5), PressOutcome::Won, 100, false, false},
        {"equal to the limit wins", msSpan(16), msSpan(350), PressOutcome::Won, 350, false, false},
        {"350.5 ms rounds to 350 and wins", msSpan(16), msSpan(350.5), PressOutcome::Won, 350, false, false},
        {"351 ms is too slow", msSpan(16), msSpan(351), PressOutcome::Lost, 351, false, false},
        {"never shown, before the drawn moment", nanoseconds(-1), msSpan(-523), PressOutcome::Lost, 523, true, false},
        {"never shown, after the drawn moment: early by the least, 1", nanoseconds(-1), msSpan(40), PressOutcome::Lost,
         1, true, false},
        {"never shown, at the drawn moment: early by 1", nanoseconds(-1), nanoseconds(0), PressOutcome::Lost, 1, true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        round.start(parameters, now, DelayMode::Random);
        const platform::SteadyTime drawnAt = now + std::chrono::milliseconds(round.delayMs());
        // Without a shown square the rows count from the drawn moment. A press 523 ms before it is
        // early by 523; at or after it there is nothing to measure from, so it is early by the
        // least, 1.
        platform::SteadyTime from = drawnAt;
        if (c.shownAfterDrawn >= nanoseconds(0)) {
            // The tick recolours 1 ms after the drawn moment, and the display is reported 16 ms
            // after it, so a result counted from the wrong one of the three moments would show.
            ASSERT_TRUE(round.tick(drawnAt + msSpan(1)));
            from = drawnAt + c.shownAfterDrawn;
            round.recolourShown(from);
        }
        // The rows with a negative offset hand over a press whose moment lies before the reported
        // display, although the call comes later. The round must judge by the moment passed in,
        // not by the order of calls.
        const PressResult press = round.press(from + c.pressAfterShown, 350);
        EXPECT_EQ(press.outcome, c.outcome);
        EXPECT_EQ(press.reactionMs, c.reactionMs);
        EXPECT_EQ(press.early, c.early);
        EXPECT_EQ(press.falseStart, c.falseStart);
        EXPECT_EQ(round.state(), c.outcome == PressOutcome::Won ? RoundState::Won : RoundState::Lost);
    }
}

TEST_F(RoundTest, TheFixedDelayKeepsItsRulesBesideTheRandomOne)
{
    // What the random delay calls early or a false start, the fixed delay
    // decides as it always did.
    round.start(parameters, now, DelayMode::Random);
    round.start(parameters, now);
    EXPECT_EQ(round.delayMode(), DelayMode::Fixed);
    EXPECT_EQ(round.delayMs(), 7000);
    const platform::SteadyTime planned = now + std::chrono::milliseconds(7000);
    // The same press, 40 ms after the planned moment with no red square shown, loses as early by 1
    // with the random delay. Here it wins, and 40 being below 100 does not make it a false start.
    const PressResult press = round.press(planned + msSpan(40), 350);
    EXPECT_EQ(press.outcome, PressOutcome::Won) << "before any red square, counted from the planned moment";
    EXPECT_EQ(press.reactionMs, 40);
    EXPECT_FALSE(press.falseStart);
}

TEST(StatusText, NameOverTheSecondLine) { EXPECT_EQ(statusText("Игрок", "Нажимайте!"), "Игрок!\nНажимайте!"); }

// Whole seconds, a comma, then the rest padded to three digits; a sign is dropped, so -2500 reads
// as 2,500. INT64_MIN has no positive counterpart in 64 signed bits, so its magnitude can't be had
// by plain negation.
TEST(MsToText, SecondsCommaThreeDigits)
{
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {{350, "0,350"},
                 {1234, "1,234"},
                 {0, "0,000"},
                 {59999, "59,999"},
                 {60200, "60,200"},
                 {-2500, "2,500"},
                 {INT64_MIN, "9223372036854775,808"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(msToText(c.ms), c.text);
    }
}

// Exercises the motion functions on a bare square without a Round. On this field the 60-pixel
// square can move from 0 to 540 across and from 0 to 440 down.
struct MotionTest : testing::Test {
    MovingSquare square;
    std::int32_t fieldWidth = 600;
    std::int32_t fieldHeight = 500;
    void SetUp() override { platform::seedRandom(3); }
};

// A step turns only when it passes a bound: 530 + 10 = 540 keeps its direction, while 535 + 9.5 =
// 544.5 is set back to 540 and turned. Width 50 gives no room, so the bound is 0, and a huge width
// is capped at a bound of 8132.
TEST_F(MotionTest, BouncesAreStrictAndLeaveTheSquareOnTheBound)
{
    const struct {
        const char* row;
        std::int32_t width;
        double x, dx;
        double wantX, wantDX;
    } cases[] = {
        {"below 0: set to 0 and turned", 600, 3.0, -7.3, 0.0, 7.3},
        {"landing on the bound keeps the step", 600, 530.0, 10.0, 540.0, 10.0},
        {"passing the bound turns", 600, 535.0, 9.5, 540.0, -9.5},
        {"standing still", 600, 0.0, 0.0, 0.0, 0.0},
        {"fractions kept", 600, 100.25, -0.25, 100.0, -0.25},
        {"no room: held at 0", 50, 0.0, 5.0, 0.0, -5.0},
        {"the least width", INT32_MIN, 0.0, -3.0, 0.0, 3.0},
        {"beyond what a window can show", INT32_MAX, 8130.0, 9.0, 8132.0, -9.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        square.x = c.x;
        square.dx = c.dx;
        square.y = 100;
        square.dy = 1;
        // Above 0, so that motionStep uses up one tick of this run and does not draw a new step
        // over the row's values.
        square.runTicksLeft = 5;
        motionStep(square, c.width, fieldHeight);
        EXPECT_DOUBLE_EQ(square.x, c.wantX);
        EXPECT_DOUBLE_EQ(square.dx, c.wantDX);
        EXPECT_EQ(square.runTicksLeft, 4);
        EXPECT_DOUBLE_EQ(square.y, 101) << "both axes advance";
    }
}

// Both axes pass a bound in one step: 539 + 5 = 544 goes back to 540 and 1 - 5 = -4 to 0, and both
// steps turn. A bounce on one axis must not cost the other its move.
TEST_F(MotionTest, BothAxesAdvanceBeforeAnyBounce)
{
    square.x = 539;
    square.y = 1;
    square.dx = 5;
    square.dy = -5;
    square.runTicksLeft = 10;
    motionStep(square, fieldWidth, fieldHeight);
    EXPECT_EQ(square.x, 540);
    EXPECT_EQ(square.dx, -5);
    EXPECT_EQ(square.y, 0);
    EXPECT_EQ(square.dy, 5);
}

// Steps lie in the half-open range from -10 to 10. Run lengths go from 10 to 59, and the set
// counts distinct values, so a size of 50 proves that each length occurs.
TEST_F(MotionTest, RunsAndStepsStayInTheirRanges)
{
    std::set<int> lengths;
    for (int i = 0; i < 3000; ++i) {
        newRun(square);
        lengths.insert(square.runTicksLeft);
        ASSERT_GE(square.dx, -10.0);
        ASSERT_LT(square.dx, 10.0);
        ASSERT_GE(square.dy, -10.0);
        ASSERT_LT(square.dy, 10.0);
    }
    EXPECT_EQ(*lengths.begin(), 10);
    EXPECT_EQ(*lengths.rbegin(), 59);
    EXPECT_EQ(lengths.size(), 50u);
}

// The step takes the count from 0 to -1, which draws a new run before the square moves. The new
// step is at most 10 pixels, so from 200 no bound interferes with the check on x.
TEST_F(MotionTest, ARunEndsWhenItsCountGoesBelowZero)
{
    square.runTicksLeft = 0;
    square.x = square.y = 200;
    motionStep(square, fieldWidth, fieldHeight);
    EXPECT_GE(square.runTicksLeft, 10);
    EXPECT_LE(square.runTicksLeft, 59);
    EXPECT_DOUBLE_EQ(square.x, 200 + square.dx) << "the new run moves in the same tick";
}

TEST_F(MotionTest, MagnitudesHoldWithinARun)
{
    newRun(square);
    const double ax = std::abs(square.dx), ay = std::abs(square.dy);
    // This many steps bring the count down to exactly 0, which still belongs to the run; one more
    // would draw new steps and break the comparison.
    const int ticks = square.runTicksLeft;
    // Starting in the corner makes a negative step bounce at once, so the test covers turns as
    // well: they may change the sign but not the size.
    square.x = square.y = 0;
    for (int i = 0; i < ticks; ++i) {
        motionStep(square, fieldWidth, fieldHeight);
        ASSERT_DOUBLE_EQ(std::abs(square.dx), ax);
        ASSERT_DOUBLE_EQ(std::abs(square.dy), ay);
        ASSERT_GE(square.x, 0);
        ASSERT_LE(square.x, 540);
        ASSERT_GE(square.y, 0);
        ASSERT_LE(square.y, 440);
    }
}

// Start positions are whole pixels from 0 to one below the bound: 600 - 60 = 540 gives at most
// 539, and a width of 61 leaves just 0. Where there is no room the square stands at 0.
TEST_F(MotionTest, StartPositionLiesInTheField)
{
    const struct {
        const char* row;
        std::int32_t w, h;
        double maxX, maxY;
    } cases[] = {
        {"the default field", 600, 500, 539, 439},
        {"one pixel of room", 61, 61, 0, 0},
        {"no room", 50, -7, 0, 0},
        {"the extremes", INT32_MIN, INT32_MAX, 0, 8131},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        double hiX = 0, hiY = 0;
        for (int i = 0; i < 2000; ++i) {
            placeSquare(square, c.w, c.h);
            ASSERT_GE(square.x, 0);
            ASSERT_GE(square.y, 0);
            ASSERT_LE(square.x, c.maxX);
            ASSERT_LE(square.y, c.maxY);
            ASSERT_EQ(square.x, static_cast<int>(square.x)) << "whole pixels";
            hiX = std::max(hiX, square.x);
            hiY = std::max(hiY, square.y);
        }
        // The upper limits above would also pass for a square stuck at 0, so the default field
        // must show positions near its far edges too.
        if (c.w == 600) {
            EXPECT_GT(hiX, 500);
            EXPECT_GT(hiY, 400);
        }
    }
}

// Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. Values outside int stop at its limits,
// since converting such a double directly is undefined in C++.
TEST(PixelOf, RoundsTiesToEven)
{
    const struct {
        double v;
        int px;
    } cases[] = {{2.5, 2}, {3.5, 4}, {0.5, 0}, {-0.5, 0}, {539.49, 539}, {1e12, INT_MAX}, {-1e12, INT_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(pixelOf(c.v), c.px);
    }
}

}  // namespace
