/*
 * Exercises the round and the square's motion without a window, working on the global Game and
 * Storage. A round goes from StartRound through RecolorTest, called as a timer tick would, to
 * Click, which settles the result and appends a line to the history file. Time comes from a
 * substituted clock that tests move by hand, so reactions are exact. The motion tests set
 * position, step and remaining ticks directly and call MotionStep. Both fixtures reseed the random
 * generator and reset the globals, as those carry over between tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <set>

#include <QTemporaryDir>

#include "game/game_rules.h"
#include "platform/cp1251.h"
#include "platform/line_list.h"
#include "platform/random.h"
#include "storage/game_parameters.h"

namespace {

using namespace game;
using platform::MsSpan;
using storage::Storage;

struct RoundTest : testing::Test {
    // Counted in days; Advance moves it, and the installed clock reads it at each call.
    platform::TDateTime now = 46000.25;
    QTemporaryDir folder;

    void SetUp() override
    {
        platform::SetTestClock([this] { return now; });
        platform::RandSeed(1);
        Game = GameUnitState{};
        Game.PlayerName = "Вася";
        Storage = storage::StorageState{};
        Storage.FieldWidth = 600;
        Storage.FieldHeight = 500;
        Storage.RecolorDelayMs = 7000;
        Storage.ReactionLimitMs = 350;
        // A temporary folder for each test keeps history lines of one test out of another.
        Storage.HistoryPath = folder.filePath(QStringLiteral("История.txt")).toStdString();
    }
    // The clock function captures this fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { platform::SetTestClock({}); }

    // The file is CP1251 and is converted to UTF-8 to compare with the literals here. A file that
    // was not created reads as no lines.
    std::vector<std::string> HistoryLines() const
    {
        std::ifstream in(Storage.HistoryPath, std::ios::binary);
        platform::TStringList lines;
        lines.SetText(platform::Cp1251ToUtf8(std::string(std::istreambuf_iterator<char>(in), {})));
        return lines.Lines();
    }

    void Advance(double ms) { now += MsSpan(ms); }

    // Starts a round, lets the recolour tick come `lateMs` after the planned
    // moment, then clicks `reactionMs` after it.
    void PlayRound(double lateMs, double reactionMs)
    {
        StartRound();
        Advance(Storage.RecolorDelayMs + lateMs);
        // Needs a positive lateMs, because the recolour waits for a moment strictly after the
        // planned one. A failed ASSERT leaves this helper, not the calling test.
        ASSERT_TRUE(RecolorTest());
        Advance(reactionMs);
        ASSERT_TRUE(Click());
    }
};

TEST_F(RoundTest, ReactionDecidesTheRound)
{
    // The limit itself still wins. The time is rounded before it is compared: 99.6 becomes 100 and
    // wins against 100.
    const struct {
        double reactionMs;
        std::int32_t limit;
        const std::string& state;
        std::int32_t shownMs;
        const char* text;
    } cases[] = {
        {350, 350, StateWon, 350, "0,350"},
        {351, 350, StateLost, 351, "0,351"},
        {0, 350, StateWon, 0, "0,000"},
        {99.6, 100, StateWon, 100, "0,100"},
        {1234, 500, StateLost, 1234, "1,234"},
        {60200, 500, StateLost, 60200, "60,200"},
    };
    for (const auto& c : cases) {
        Storage.ReactionLimitMs = c.limit;
        // The tick comes 20 ms late, yet the expected times equal the reaction alone, so the delay
        // of the tick is not charged to the player.
        PlayRound(20, c.reactionMs);
        EXPECT_EQ(Game.GameState, c.state) << c.reactionMs;
        EXPECT_EQ(Game.RunTicks, c.shownMs) << c.reactionMs;
        EXPECT_EQ(MsToText(Game.RunTicks), c.text);
        // The sign of RecolorAt tells the kind of press: negative after an early click, otherwise
        // not.
        EXPECT_GE(Game.RecolorAt, 0);
        const std::string line = (c.state == StateWon ? "   Победа! " : "   Поражение! ")
                                 + std::to_string(c.shownMs) + " миллисекунд!";
        EXPECT_EQ(HistoryLines().back(), line);
    }
    EXPECT_EQ(HistoryLines().size(), std::size(cases)) << "one line a round";
}

TEST_F(RoundTest, RecolourComesInTheFirstTickAfterThePlannedMoment)
{
    StartRound();
    EXPECT_EQ(Game.GameState, StatePlaying);
    EXPECT_EQ(Game.SquareColor, platform::clBlue);
    Advance(7000);
    EXPECT_FALSE(RecolorTest()) << "strictly later than the planned moment";
    Advance(30);
    EXPECT_TRUE(RecolorTest());
    EXPECT_EQ(Game.SquareColor, platform::clRed);
    // Until the recolour this field holds the planned moment; the tick replaces it with its own
    // clock reading, 30 ms later here.
    EXPECT_EQ(Game.RecolorAt, now) << "measured from the recolour tick's reading";
    Advance(50);
    EXPECT_FALSE(RecolorTest()) << "only once";
}

TEST_F(RoundTest, EarlyClickLosesAndCarriesItsSign)
{
    StartRound();
    Advance(4500);
    ASSERT_TRUE(Click());
    EXPECT_EQ(Game.GameState, StateLost);
    // 7000 - 4500 = 2500 ms too early. The magnitude goes to RunTicks and the direction survives
    // as the sign of RecolorAt.
    EXPECT_EQ(Game.RunTicks, 2500);
    EXPECT_LT(Game.RecolorAt, 0);
    EXPECT_EQ(HistoryLines(), std::vector<std::string>{"   Поражение! 2500 миллисекунд!"}) << "no sign in the file";
}

TEST_F(RoundTest, ClickBeforeTheRecolourTickCountsFromThePlannedMoment)
{
    StartRound();
    // The planned moment has passed but no tick has recoloured the square yet. The click counts as
    // a reaction of 7030 - 7000 = 30 ms, not as an early one.
    Advance(7000 + 30);
    ASSERT_TRUE(Click());
    EXPECT_EQ(Game.GameState, StateWon);
    EXPECT_EQ(Game.RunTicks, 30);
}

TEST_F(RoundTest, VeryLateClickSaturates)
{
    // 30 days are 2,592,000,000 ms, more than an int32 holds, so the time stops at 2147483647
    // instead of wrapping to a negative and winning.
    PlayRound(1, 30.0 * 86400000);
    EXPECT_EQ(Game.GameState, StateLost);
    EXPECT_EQ(Game.RunTicks, INT32_MAX);
    EXPECT_EQ(MsToText(Game.RunTicks), "2147483,647");
}

TEST_F(RoundTest, ClicksOutsideARoundChangeNothing)
{
    for (const std::string& state : {StateWelcome, StateWon, StateLost}) {
        Game.GameState = state;
        // Arbitrary marks that would reveal a write by the ignored click.
        Game.RecolorAt = 123;
        Game.RunTicks = 45;
        EXPECT_FALSE(Click());
        EXPECT_EQ(Game.GameState, state);
        EXPECT_EQ(Game.RecolorAt, 123);
        EXPECT_EQ(Game.RunTicks, 45);
    }
    EXPECT_TRUE(HistoryLines().empty());
}

TEST_F(RoundTest, NewRoundReplacesARunningOne)
{
    StartRound();
    const double firstPlan = Game.RecolorAt;
    Advance(8000);
    ASSERT_TRUE(RecolorTest());
    // Restarts after the recolour, so both the colour and the plan have to be set again, counted
    // from the present clock.
    StartRound();
    EXPECT_EQ(Game.SquareColor, platform::clBlue);
    EXPECT_GT(Game.RecolorAt, firstPlan);
    EXPECT_DOUBLE_EQ(Game.RecolorAt, now + MsSpan(7000));
    EXPECT_TRUE(HistoryLines().empty()) << "a replaced round writes nothing";
}

TEST(StatusText, NameOverTheSecondLine)
{
    Game.PlayerName = "Игрок";
    // A carriage return separates the two lines.
    EXPECT_EQ(StatusText("Нажимайте!"), "Игрок!\rНажимайте!");
}

TEST(MsToText, SecondsCommaThreeDigits)
{
    // The sign is dropped: -2500 reads "2,500", and putting a minus in front is left to the loss
    // screen.
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {{350, "0,350"}, {1234, "1,234"}, {0, "0,000"}, {59999, "59,999"}, {60200, "60,200"}, {-2500, "2,500"}};
    for (const auto& c : cases)
        EXPECT_EQ(MsToText(c.ms), c.text);
}

struct MotionTest : testing::Test {
    void SetUp() override
    {
        platform::RandSeed(3);
        Game = GameUnitState{};
        Storage = storage::StorageState{};
        Storage.FieldWidth = 600;
        Storage.FieldHeight = 500;
    }
};

TEST_F(MotionTest, BouncesAreStrictAndLeaveTheSquareOnTheBound)
{
    // The upper bound is the width less 60, so 540 for 600. From 535 a step of 9.5 reaches 544.5,
    // is put back to 540 and turns; from 530 a step of 10 lands on 540 exactly and keeps its
    // direction. The bound has a floor of 0 and a cap of 8132.
    const struct {
        std::int32_t width;
        double x, dx;
        double wantX, wantDX;
    } cases[] = {
        {600, 3.0, -7.3, 0.0, 7.3},
        {600, 530.0, 10.0, 540.0, 10.0},     // landing on the bound keeps the step
        {600, 535.0, 9.5, 540.0, -9.5},      // passing it turns
        {600, 0.0, 0.0, 0.0, 0.0},
        {600, 100.25, -0.25, 100.0, -0.25},
        {50, 0.0, 5.0, 0.0, -5.0},           // no room: held at 0
        {INT32_MIN, 0.0, -3.0, 0.0, 3.0},
        {INT32_MAX, 8130.0, 9.0, 8132.0, -9.0},  // beyond what a window can show
    };
    for (const auto& c : cases) {
        Storage.FieldWidth = c.width;
        Game.SquareX = c.x;
        Game.SquareDX = c.dx;
        Game.SquareY = 100;
        Game.SquareDY = 1;
        // Ticks must remain, or MotionStep would draw a new random step and overwrite the one
        // under test.
        Game.RunTicks = 5;
        MotionStep();
        EXPECT_DOUBLE_EQ(Game.SquareX, c.wantX) << c.width << " " << c.x << " " << c.dx;
        EXPECT_DOUBLE_EQ(Game.SquareDX, c.wantDX) << c.width << " " << c.x << " " << c.dx;
        EXPECT_EQ(Game.RunTicks, 4);
        EXPECT_DOUBLE_EQ(Game.SquareY, 101) << "both axes advance";
    }
}

TEST_F(MotionTest, BothAxesAdvanceBeforeAnyBounce)
{
    Game.SquareX = 539;
    Game.SquareY = 1;
    Game.SquareDX = 5;
    Game.SquareDY = -5;
    Game.RunTicks = 10;
    // 539 + 5 = 544 and 1 - 5 = -4 both overshoot, so each axis is put on its bound and turned
    // within one step.
    MotionStep();
    EXPECT_EQ(Game.SquareX, 540);
    EXPECT_EQ(Game.SquareDX, -5);
    EXPECT_EQ(Game.SquareY, 0);
    EXPECT_EQ(Game.SquareDY, 5);
}

TEST_F(MotionTest, RunsAndStepsStayInTheirRanges)
{
    // Fifty distinct lengths between 10 and 59 mean that each value in the range occurs; 3000
    // draws make a gap very unlikely.
    std::set<int> lengths;
    for (int i = 0; i < 3000; ++i) {
        NewRun();
        lengths.insert(Game.RunTicks);
        ASSERT_GE(Game.SquareDX, -10.0);
        ASSERT_LT(Game.SquareDX, 10.0);
        ASSERT_GE(Game.SquareDY, -10.0);
        ASSERT_LT(Game.SquareDY, 10.0);
    }
    EXPECT_EQ(*lengths.begin(), 10);
    EXPECT_EQ(*lengths.rbegin(), 59);
    EXPECT_EQ(lengths.size(), 50u);
}

TEST_F(MotionTest, ARunEndsWhenItsCountGoesBelowZero)
{
    // The step takes 0 to -1, which starts a new run. Its length is not reduced in that same tick,
    // so the full range of 10 to 59 applies.
    Game.RunTicks = 0;
    Game.SquareX = Game.SquareY = 200;
    MotionStep();
    EXPECT_GE(Game.RunTicks, 10);
    EXPECT_LE(Game.RunTicks, 59);
    EXPECT_DOUBLE_EQ(Game.SquareX, 200 + Game.SquareDX) << "the new run moves in the same tick";
}

TEST_F(MotionTest, MagnitudesHoldWithinARun)
{
    NewRun();
    const double ax = std::abs(Game.SquareDX), ay = std::abs(Game.SquareDY);
    // Copied because MotionStep counts the field down. Exactly this many steps bring it to 0, one
    // short of starting a new run with other magnitudes.
    const int ticks = Game.RunTicks;
    Game.SquareX = Game.SquareY = 0;
    for (int i = 0; i < ticks; ++i) {
        MotionStep();
        ASSERT_DOUBLE_EQ(std::abs(Game.SquareDX), ax);
        ASSERT_DOUBLE_EQ(std::abs(Game.SquareDY), ay);
        ASSERT_GE(Game.SquareX, 0);
        ASSERT_LE(Game.SquareX, 540);
        ASSERT_GE(Game.SquareY, 0);
        ASSERT_LE(Game.SquareY, 440);
    }
}

TEST_F(MotionTest, StartPositionLiesInTheField)
{
    // Positions are whole numbers below the bound: 600 - 60 = 540 allows 0 to 539, and 61 leaves
    // just 0. Sizes without room also give 0.
    const struct {
        std::int32_t w, h;
        double maxX, maxY;
    } cases[] = {{600, 500, 539, 439}, {61, 61, 0, 0}, {50, -7, 0, 0}, {INT32_MIN, INT32_MAX, 0, 8131}};
    for (const auto& c : cases) {
        Storage.FieldWidth = c.w;
        Storage.FieldHeight = c.h;
        double hiX = 0, hiY = 0;
        for (int i = 0; i < 2000; ++i) {
            PlaceSquare();
            ASSERT_GE(Game.SquareX, 0);
            ASSERT_GE(Game.SquareY, 0);
            ASSERT_LE(Game.SquareX, c.maxX);
            ASSERT_LE(Game.SquareY, c.maxY);
            ASSERT_EQ(Game.SquareX, static_cast<int>(Game.SquareX)) << "whole pixels";
            hiX = std::max(hiX, Game.SquareX);
            hiY = std::max(hiY, Game.SquareY);
        }
        // Guards against a placement that stays near the origin and would meet the upper limits
        // trivially.
        if (c.w == 600) {
            EXPECT_GT(hiX, 500);
            EXPECT_GT(hiY, 400);
        }
    }
}

TEST(PixelOf, RoundsTiesToEven)
{
    // 2.5 and 3.5 go to the even neighbours 2 and 4. Values beyond the int range stop at its ends,
    // as converting them directly would be undefined.
    const struct {
        double v;
        int px;
    } cases[] = {{2.5, 2}, {3.5, 4}, {0.5, 0}, {-0.5, 0}, {539.49, 539}, {1e12, INT_MAX}, {-1e12, INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(PixelOf(c.v), c.px) << c.v;
}

}  // namespace
