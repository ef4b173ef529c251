#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "game/round.h"
#include "platform/random.h"
#include "storage/game_parameters.h"

namespace {

using namespace game;
using platform::MsSpan;

struct RoundTest : testing::Test {
    storage::GameParameters parameters{600, 500, 7000, 350};
    platform::TDateTime now = 46000.25;
    ClickOutcome lastOutcome = ClickOutcome::NoRound;

    void SetUp() override
    {
        platform::SetClockForTest([this] { return now; });
        platform::SeedRandom(1);
        Game = GameSession{};
        Game.PlayerName = "Вася";
    }
    void TearDown() override { platform::SetClockForTest({}); }

    void Advance(double ms) { now += MsSpan(ms); }

    // Starts a round, lets the recolour tick come `lateMs` after the planned
    // moment, then clicks `reactionMs` after it.
    void PlayRound(double lateMs, double reactionMs)
    {
        StartRound(parameters);
        Advance(parameters.RecolorDelayMs + lateMs);
        ASSERT_TRUE(RecolorIfDue());
        Advance(reactionMs);
        lastOutcome = Click(parameters.ReactionLimitMs);
        ASSERT_NE(lastOutcome, ClickOutcome::NoRound);
    }
};

TEST_F(RoundTest, ReactionDecidesTheRound)
{
    const struct {
        double reactionMs;
        std::int32_t limit;
        RoundState state;
        std::int32_t shownMs;
        const char* text;
    } cases[] = {
        {350, 350, RoundState::Won, 350, "0,350"},
        {351, 350, RoundState::Lost, 351, "0,351"},
        {0, 350, RoundState::Won, 0, "0,000"},
        {99.6, 100, RoundState::Won, 100, "0,100"},
        {1234, 500, RoundState::Lost, 1234, "1,234"},
        {60200, 500, RoundState::Lost, 60200, "60,200"},
    };
    for (const auto& c : cases) {
        parameters.ReactionLimitMs = c.limit;
        PlayRound(20, c.reactionMs);
        EXPECT_EQ(Game.State, c.state) << c.reactionMs;
        EXPECT_EQ(Game.ReactionMs, c.shownMs) << c.reactionMs;
        EXPECT_EQ(MsToText(Game.ReactionMs), c.text);
        EXPECT_FALSE(Game.ClickedEarly);
        EXPECT_EQ(lastOutcome, c.state == RoundState::Won ? ClickOutcome::Won : ClickOutcome::Lost);
    }
}

TEST_F(RoundTest, RecolourComesInTheFirstTickAfterThePlannedMoment)
{
    StartRound(parameters);
    EXPECT_EQ(Game.State, RoundState::Playing);
    EXPECT_EQ(Game.Square.Color, platform::clBlue);
    Advance(7000);
    EXPECT_FALSE(RecolorIfDue()) << "strictly later than the planned moment";
    Advance(30);
    EXPECT_TRUE(RecolorIfDue());
    EXPECT_EQ(Game.Square.Color, platform::clRed);
    EXPECT_EQ(Game.RecolorAt, now) << "measured from the recolour tick's reading";
    Advance(50);
    EXPECT_FALSE(RecolorIfDue()) << "only once";
}

TEST_F(RoundTest, EarlyClickLosesAndCarriesItsSign)
{
    StartRound(parameters);
    Advance(4500);
    EXPECT_EQ(Click(parameters.ReactionLimitMs), ClickOutcome::Lost);
    EXPECT_EQ(Game.State, RoundState::Lost);
    EXPECT_EQ(Game.ReactionMs, 2500);
    EXPECT_TRUE(Game.ClickedEarly);
}

TEST_F(RoundTest, TheSignComesFromTheIntervalInWholeMilliseconds)
{
    const struct {
        double offsetMs;  // from the planned recolour
        ClickOutcome outcome;
        std::int32_t reactionMs;
        bool early;
    } cases[] = {
        {-0.3, ClickOutcome::Won, 0, false},
        {-0.45, ClickOutcome::Won, 0, false},
        {-0.7, ClickOutcome::Lost, 1, true},
        {-1.4, ClickOutcome::Lost, 1, true},
        {0.4, ClickOutcome::Won, 0, false},
    };
    for (const auto& c : cases) {
        StartRound(parameters);
        const platform::TDateTime planned = Game.RecolorAt;
        now = planned + MsSpan(c.offsetMs);
        EXPECT_EQ(Click(parameters.ReactionLimitMs), c.outcome) << c.offsetMs;
        EXPECT_EQ(Game.ReactionMs, c.reactionMs) << c.offsetMs;
        EXPECT_EQ(Game.ClickedEarly, c.early) << c.offsetMs;
    }
}

TEST_F(RoundTest, ClickBeforeTheRecolourTickCountsFromThePlannedMoment)
{
    StartRound(parameters);
    Advance(7000 + 30);
    EXPECT_EQ(Click(parameters.ReactionLimitMs), ClickOutcome::Won);
    EXPECT_EQ(Game.State, RoundState::Won);
    EXPECT_EQ(Game.ReactionMs, 30);
}

TEST_F(RoundTest, VeryLateClickSaturates)
{
    PlayRound(1, 30.0 * 86400000);
    EXPECT_EQ(Game.State, RoundState::Lost);
    EXPECT_EQ(Game.ReactionMs, INT32_MAX);
    EXPECT_EQ(MsToText(Game.ReactionMs), "2147483,647");
}

TEST_F(RoundTest, ClicksOutsideARoundChangeNothing)
{
    for (const RoundState state : {RoundState::Welcome, RoundState::Won, RoundState::Lost}) {
        Game.State = state;
        Game.RecolorAt = 123;
        Game.ReactionMs = 45;
        EXPECT_EQ(Click(parameters.ReactionLimitMs), ClickOutcome::NoRound);
        EXPECT_EQ(Game.State, state);
        EXPECT_EQ(Game.RecolorAt, 123);
        EXPECT_EQ(Game.ReactionMs, 45);
    }
}

TEST_F(RoundTest, NewRoundReplacesARunningOne)
{
    StartRound(parameters);
    const double firstPlan = Game.RecolorAt;
    Advance(8000);
    ASSERT_TRUE(RecolorIfDue());
    StartRound(parameters);
    EXPECT_EQ(Game.Square.Color, platform::clBlue);
    EXPECT_GT(Game.RecolorAt, firstPlan);
    EXPECT_DOUBLE_EQ(Game.RecolorAt, now + MsSpan(7000));
}

TEST(StatusText, NameOverTheSecondLine)
{
    Game.PlayerName = "Игрок";
    EXPECT_EQ(StatusText("Нажимайте!"), "Игрок!\rНажимайте!");
}

TEST(MsToText, SecondsCommaThreeDigits)
{
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {{350, "0,350"}, {1234, "1,234"}, {0, "0,000"}, {59999, "59,999"}, {60200, "60,200"}, {-2500, "2,500"}};
    for (const auto& c : cases)
        EXPECT_EQ(MsToText(c.ms), c.text);
}

struct MotionTest : testing::Test {
    storage::GameParameters parameters{600, 500, 0, 0};
    void SetUp() override
    {
        platform::SeedRandom(3);
        Game = GameSession{};
    }
};

TEST_F(MotionTest, BouncesAreStrictAndLeaveTheSquareOnTheBound)
{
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
        parameters.FieldWidth = c.width;
        Game.Square.X = c.x;
        Game.Square.DX = c.dx;
        Game.Square.Y = 100;
        Game.Square.DY = 1;
        Game.Square.RunTicksLeft = 5;
        MotionStep(Game.Square, parameters.FieldWidth, parameters.FieldHeight);
        EXPECT_DOUBLE_EQ(Game.Square.X, c.wantX) << c.width << " " << c.x << " " << c.dx;
        EXPECT_DOUBLE_EQ(Game.Square.DX, c.wantDX) << c.width << " " << c.x << " " << c.dx;
        EXPECT_EQ(Game.Square.RunTicksLeft, 4);
        EXPECT_DOUBLE_EQ(Game.Square.Y, 101) << "both axes advance";
    }
}

TEST_F(MotionTest, BothAxesAdvanceBeforeAnyBounce)
{
    Game.Square.X = 539;
    Game.Square.Y = 1;
    Game.Square.DX = 5;
    Game.Square.DY = -5;
    Game.Square.RunTicksLeft = 10;
    MotionStep(Game.Square, parameters.FieldWidth, parameters.FieldHeight);
    EXPECT_EQ(Game.Square.X, 540);
    EXPECT_EQ(Game.Square.DX, -5);
    EXPECT_EQ(Game.Square.Y, 0);
    EXPECT_EQ(Game.Square.DY, 5);
}

TEST_F(MotionTest, RunsAndStepsStayInTheirRanges)
{
    std::set<int> lengths;
    for (int i = 0; i < 3000; ++i) {
        NewRun(Game.Square);
        lengths.insert(Game.Square.RunTicksLeft);
        ASSERT_GE(Game.Square.DX, -10.0);
        ASSERT_LT(Game.Square.DX, 10.0);
        ASSERT_GE(Game.Square.DY, -10.0);
        ASSERT_LT(Game.Square.DY, 10.0);
    }
    EXPECT_EQ(*lengths.begin(), 10);
    EXPECT_EQ(*lengths.rbegin(), 59);
    EXPECT_EQ(lengths.size(), 50u);
}

TEST_F(MotionTest, ARunEndsWhenItsCountGoesBelowZero)
{
    Game.Square.RunTicksLeft = 0;
    Game.Square.X = Game.Square.Y = 200;
    MotionStep(Game.Square, parameters.FieldWidth, parameters.FieldHeight);
    EXPECT_GE(Game.Square.RunTicksLeft, 10);
    EXPECT_LE(Game.Square.RunTicksLeft, 59);
    EXPECT_DOUBLE_EQ(Game.Square.X, 200 + Game.Square.DX) << "the new run moves in the same tick";
}

TEST_F(MotionTest, MagnitudesHoldWithinARun)
{
    NewRun(Game.Square);
    const double ax = std::abs(Game.Square.DX), ay = std::abs(Game.Square.DY);
    const int ticks = Game.Square.RunTicksLeft;
    Game.Square.X = Game.Square.Y = 0;
    for (int i = 0; i < ticks; ++i) {
        MotionStep(Game.Square, parameters.FieldWidth, parameters.FieldHeight);
        ASSERT_DOUBLE_EQ(std::abs(Game.Square.DX), ax);
        ASSERT_DOUBLE_EQ(std::abs(Game.Square.DY), ay);
        ASSERT_GE(Game.Square.X, 0);
        ASSERT_LE(Game.Square.X, 540);
        ASSERT_GE(Game.Square.Y, 0);
        ASSERT_LE(Game.Square.Y, 440);
    }
}

TEST_F(MotionTest, StartPositionLiesInTheField)
{
    const struct {
        std::int32_t w, h;
        double maxX, maxY;
    } cases[] = {{600, 500, 539, 439}, {61, 61, 0, 0}, {50, -7, 0, 0}, {INT32_MIN, INT32_MAX, 0, 8131}};
    for (const auto& c : cases) {
        parameters.FieldWidth = c.w;
        parameters.FieldHeight = c.h;
        double hiX = 0, hiY = 0;
        for (int i = 0; i < 2000; ++i) {
            PlaceSquare(Game.Square, parameters.FieldWidth, parameters.FieldHeight);
            ASSERT_GE(Game.Square.X, 0);
            ASSERT_GE(Game.Square.Y, 0);
            ASSERT_LE(Game.Square.X, c.maxX);
            ASSERT_LE(Game.Square.Y, c.maxY);
            ASSERT_EQ(Game.Square.X, static_cast<int>(Game.Square.X)) << "whole pixels";
            hiX = std::max(hiX, Game.Square.X);
            hiY = std::max(hiY, Game.Square.Y);
        }
        if (c.w == 600) {
            EXPECT_GT(hiX, 500);
            EXPECT_GT(hiY, 400);
        }
    }
}

TEST(PixelOf, RoundsTiesToEven)
{
    const struct {
        double v;
        int px;
    } cases[] = {{2.5, 2}, {3.5, 4}, {0.5, 0}, {-0.5, 0}, {539.49, 539}, {1e12, INT_MAX}, {-1e12, INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(PixelOf(c.v), c.px) << c.v;
}

}  // namespace
