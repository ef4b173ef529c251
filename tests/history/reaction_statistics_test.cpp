#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "history/reaction_statistics.h"
#include "platform/cp1251.h"

namespace {

using history::RoundResult;

struct CountsCase {
    std::vector<std::int32_t> values;
    std::int32_t min, max;
    double median, mean, deviation;
};

TEST(ReactionCounts, FiguresAreExactWhateverTheValues)
{
    const std::vector<CountsCase> cases = {
        {{287}, 287, 287, 287, 287, 0},
        {{300, 200}, 200, 300, 250, 250, 50},
        {{100, 400, 100, 100}, 100, 400, 100, 175, std::sqrt(16875.0)},
        {{199, 310, 250, 287, 300, 200}, 199, 310, 268.5, 1546.0 / 6, 45.124517},
        // Times below and above the counted-by-index range, and the largest one.
        {{2048, 2047, 3, 1000000, 2147483647}, 3, 2147483647, 2048, 2148487745.0 / 5, 858893136.08},
        {{0, 0, 2047, 2048}, 0, 2048, 1023.5, 1023.75, 1023.750061},
    };
    for (const CountsCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        history::ReactionCounts counts;
        for (const std::int32_t value : c.values)
            counts.Add(value);
        EXPECT_EQ(counts.Count(), c.values.size());
        EXPECT_EQ(counts.Min(), c.min);
        EXPECT_EQ(counts.Max(), c.max);
        EXPECT_DOUBLE_EQ(counts.Median(), c.median);
        EXPECT_NEAR(counts.Mean(), c.mean, 1e-6);
        EXPECT_NEAR(counts.StandardDeviation(), c.deviation, 1e-4 * std::max(1.0, c.deviation / 1000));

        std::vector<std::int32_t> ascending;
        counts.ForEach([&](std::int32_t ms, std::uint64_t count) { ascending.insert(ascending.end(), count, ms); });
        std::vector<std::int32_t> sorted = c.values;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(ascending, sorted);
    }
}

TEST(ReactionCounts, ManyRoundsOfFewTimesKeepOneCountATime)
{
    history::ReactionCounts counts;
    for (int i = 0; i < 1000000; ++i)
        counts.Add(200 + i % 3);
    counts.Add(5000, 2);
    std::size_t distinct = 0;
    counts.ForEach([&](std::int32_t, std::uint64_t) { ++distinct; });
    EXPECT_EQ(distinct, 4u);
    EXPECT_EQ(counts.Count(), 1000002u);
    EXPECT_EQ(counts.Median(), 201);

    history::ReactionCounts merged;
    merged.Add(1);
    merged.Merge(counts);
    EXPECT_EQ(merged.Count(), 1000003u);
    EXPECT_EQ(merged.Min(), 1);
    EXPECT_EQ(merged.Max(), 5000);
}

// Feeds a history text (UTF-8 here) through the parser.
history::ReactionStatistics Read(const std::string& utf8, std::size_t recent = history::ReactionStatistics::DefaultRecentCount)
{
    history::ReactionStatistics statistics(recent);
    history::HistoryParser parser(statistics);
    parser.Feed(platform::Utf8ToCp1251(utf8));
    parser.Finish();
    return statistics;
}

TEST(ReactionStatistics, FiguresPerPlayerAcrossSessionsAndInTotal)
{
    const history::ReactionStatistics statistics = Read(
        "   Победа! 250 миллисекунд!\r\n"
        "Вася :> 01.02.2024 10:15:07\r\n"
        "   Победа! 287 миллисекунд!\r\n"
        "   Поражение! 512 миллисекунд!\r\n"
        "Никто :> 01.02.2024 11:00:00\r\n"
        "Маша :> 02.02.2024 09:00:00\r\n"
        "   Поражение! 120 миллисекунд!\r\n"
        "Вася :> 03.02.2024 18:30:00\r\n"
        "   Победа! 199 миллисекунд!\r\n");

    const std::vector<history::PlayerRounds>& players = statistics.Players();
    ASSERT_EQ(players.size(), 3u);  // "Никто" played no round
    EXPECT_EQ(players[0].Player, "");
    EXPECT_EQ(players[1].Player, "Вася");
    EXPECT_EQ(players[2].Player, "Маша");

    const history::ReactionFigures vasya = players[1].Figures();
    EXPECT_EQ(vasya.Rounds, 3u);
    EXPECT_EQ(vasya.Wins, 2u);
    EXPECT_EQ(vasya.Losses, 1u);
    EXPECT_EQ(vasya.BestMs, 199);
    EXPECT_EQ(vasya.MedianMs, 243.0);
    EXPECT_EQ(vasya.MeanMs, 243.0);
    EXPECT_EQ(vasya.StandardDeviationMs, 44.0);

    const history::ReactionFigures masha = players[2].Figures();
    EXPECT_EQ(masha.Rounds, 1u);
    EXPECT_EQ(masha.Losses, 1u);
    EXPECT_FALSE(masha.BestMs);
    EXPECT_FALSE(masha.MedianMs);
    EXPECT_FALSE(masha.MeanMs);
    EXPECT_FALSE(masha.StandardDeviationMs);

    const history::ReactionFigures total = statistics.Total().Figures();
    EXPECT_EQ(total.Rounds, 5u);
    EXPECT_EQ(total.Wins, 3u);
    EXPECT_EQ(total.Losses, 2u);
    EXPECT_EQ(total.BestMs, 199);
    EXPECT_EQ(total.MedianMs, 250.0);
    EXPECT_EQ(statistics.OtherPlayers(), nullptr);
}

TEST(ReactionStatistics, PlayersPastTheListedOnesAreSummedTogether)
{
    std::string history;
    const std::size_t players = history::ReactionStatistics::MaxListedPlayers + 2;
    for (std::size_t i = 0; i < players; ++i)
        history += "P" + std::to_string(i) + " :> 01.02.2024 10:15:07\r\n   Победа! " + std::to_string(100 + i)
                   + " миллисекунд!\r\n";
    // A listed player coming back keeps their own entry.
    history += "P0 :> 02.02.2024 10:15:07\r\n   Поражение! 5 миллисекунд!\r\n";
    const history::ReactionStatistics statistics = Read(history);

    ASSERT_EQ(statistics.Players().size(), history::ReactionStatistics::MaxListedPlayers);
    EXPECT_EQ(statistics.Players()[0].Figures().Losses, 1u);
    ASSERT_NE(statistics.OtherPlayers(), nullptr);
    EXPECT_EQ(statistics.OtherPlayers()->Figures().Wins, 2u);
    EXPECT_EQ(statistics.OtherPlayers()->Figures().BestMs, 100 + static_cast<int>(players) - 2);
    EXPECT_EQ(statistics.Total().Figures().Rounds, players + 1);
}

TEST(ReactionStatistics, RecentRoundsAreTheLastOnesInOrderWithTheirLimit)
{
    history::ReactionStatistics statistics = Read(
        "   Победа! 1 миллисекунд!\r\n"
        "   Победа! 2 миллисекунд!\r\n"
        "   Параметры: dlinax = 800; dlinay = 600; tim = 5000; ms = 300\r\n"
        "   Поражение! 3 миллисекунд!\r\n"
        "   Победа! 4 миллисекунд!\r\n",
        3);
    statistics.AddRound("Вася", RoundResult::Win, 5, 250);

    const std::vector<history::RecentRound> recent = statistics.RecentRounds();
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].ReactionMs, 3);
    EXPECT_EQ(recent[0].Result, RoundResult::Loss);
    EXPECT_EQ(recent[0].ReactionLimitMs, 300);
    EXPECT_EQ(recent[1].ReactionMs, 4);
    EXPECT_EQ(recent[2].ReactionMs, 5);
    EXPECT_EQ(recent[2].ReactionLimitMs, 250);

    EXPECT_EQ(Read("   Победа! 1 миллисекунд!\r\n", 3).RecentRounds()[0].ReactionLimitMs, std::nullopt);
    EXPECT_EQ(statistics.Players().back().Player, "Вася");
    EXPECT_EQ(statistics.Total().Figures().Rounds, 5u);
}

}  // namespace

namespace {

struct HistogramCase {
    std::vector<std::int32_t> values;
    std::size_t maxBins;
    std::vector<std::tuple<std::int64_t, std::int64_t, std::uint64_t>> bins;
};

TEST(ReactionHistogram, RoundBinWidthsFromTheFirstTimeToTheLast)
{
    const std::vector<HistogramCase> cases = {
        {{}, 20, {}},
        {{287}, 20, {{287, 287, 1}}},
        {{200, 201, 203}, 20, {{200, 200, 1}, {201, 201, 1}, {202, 202, 0}, {203, 203, 1}}},
        {{199, 250, 287, 300, 310, 200}, 5, {{150, 199, 1}, {200, 249, 1}, {250, 299, 2}, {300, 349, 2}}},
        {{0, 19}, 2, {{0, 9, 1}, {10, 19, 1}}},
        {{0, 20}, 2, {{0, 19, 1}, {20, 39, 1}}},
        {{0, 2147483647}, 20, {{0, 199999999, 1}, {200000000, 399999999, 0}, {400000000, 599999999, 0},
                               {600000000, 799999999, 0}, {800000000, 999999999, 0}, {1000000000, 1199999999, 0},
                               {1200000000, 1399999999, 0}, {1400000000, 1599999999, 0},
                               {1600000000, 1799999999, 0}, {1800000000, 1999999999, 0},
                               {2000000000, 2199999999, 1}}},
    };
    for (const HistogramCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        history::ReactionCounts counts;
        for (const std::int32_t value : c.values)
            counts.Add(value);
        std::vector<std::tuple<std::int64_t, std::int64_t, std::uint64_t>> bins;
        for (const history::ReactionBin& bin : history::Histogram(counts, c.maxBins))
            bins.emplace_back(bin.FromMs, bin.ToMs, bin.Count);
        EXPECT_EQ(bins, c.bins);
    }
}

}  // namespace
