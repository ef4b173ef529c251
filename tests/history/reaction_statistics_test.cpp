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

TEST(ReactionCounts, FiguresAreExactUpToTheBoundAndCloseAboveIt)
{
    const std::vector<CountsCase> cases = {
        {{287}, 287, 287, 287, 287, 0},
        {{300, 200}, 200, 300, 250, 250, 50},
        {{100, 400, 100, 100}, 100, 400, 100, 175, std::sqrt(16875.0)},
        {{199, 310, 250, 287, 300, 200}, 199, 310, 268.5, 1546.0 / 6, 45.124517},
        // Times below and above the exact bound, and the largest one: the
        // best, worst, mean and deviation stay exact, the median is exact
        // while it is an exact time.
        {{2048, 2047, 3, 1000000, 2147483647}, 3, 2147483647, 2048, 2148487745.0 / 5, 858893136.08},
        {{0, 0, 2047, 2048}, 0, 2048, 1023.5, 1023.75, 1023.750061},
        {{65535, 65535, 65536}, 65535, 65536, 65535, 196606.0 / 3, 0.471405},
    };
    for (const CountsCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        history::ReactionCounts counts;
        for (const std::int32_t value : c.values)
            counts.add(value);
        EXPECT_EQ(counts.count(), c.values.size());
        EXPECT_EQ(counts.min(), c.min);
        EXPECT_EQ(counts.max(), c.max);
        EXPECT_DOUBLE_EQ(counts.median(), c.median);
        EXPECT_NEAR(counts.mean(), c.mean, 1e-6);
        EXPECT_NEAR(counts.standardDeviation(), c.deviation, 1e-4 * std::max(1.0, c.deviation / 1000));

        std::vector<std::int32_t> ascending;
        counts.forEach([&](std::int32_t ms, std::uint64_t count) { ascending.insert(ascending.end(), count, ms); });
        std::vector<std::int32_t> sorted = c.values;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(ascending.size(), sorted.size());
        bool coarse = false;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            // Past the bound a time is seen at the middle of its bin, 1/256 of it wide.
            if (sorted[i] <= history::ReactionCounts::ExactLimitMs)
                EXPECT_EQ(ascending[i], sorted[i]);
            else
                EXPECT_NEAR(ascending[i], sorted[i], sorted[i] / 512.0 + 1);
            coarse = coarse || sorted[i] > history::ReactionCounts::ExactLimitMs;
        }
        EXPECT_EQ(counts.coarse(), coarse);
    }
}

// Two million wins, each with a time of its own: the figures are right and
// the counts take no more room than the bound allows.
TEST(ReactionCounts, TwoMillionDistinctTimesStayBoundedAndRight)
{
    constexpr std::int32_t Times = 2000000;
    history::ReactionCounts counts;
    // Out of order, so the blocks are not made in a row.
    for (std::int32_t i = 0; i < Times; ++i)
        counts.add(static_cast<std::int32_t>((static_cast<std::int64_t>(i) * 7919) % Times) + 1);

    EXPECT_EQ(counts.count(), static_cast<std::uint64_t>(Times));
    EXPECT_EQ(counts.min(), 1);
    EXPECT_EQ(counts.max(), Times);
    EXPECT_DOUBLE_EQ(counts.mean(), (Times + 1) / 2.0);
    // Of 1 ... n: sqrt((n^2 - 1) / 12).
    EXPECT_NEAR(counts.standardDeviation(), std::sqrt((static_cast<double>(Times) * Times - 1) / 12), 1e-3);
    // The true median is 1000000.5; past the bound it is the middle of its
    // bin, within 1/512 of the truth.
    EXPECT_NEAR(counts.median(), 1000000.5, 1000000.5 / 512);
    EXPECT_TRUE(counts.coarse());
    EXPECT_LE(counts.capacityCells(), history::ReactionCounts::MaxCells);

    // Below the bound every time keeps its own count.
    std::uint64_t exact = 0;
    counts.forEach([&](std::int32_t ms, std::uint64_t count) {
        if (ms <= history::ReactionCounts::ExactLimitMs) {
            EXPECT_EQ(count, 1u) << ms;
            ++exact;
        }
    });
    EXPECT_EQ(exact, static_cast<std::uint64_t>(history::ReactionCounts::ExactLimitMs));

    // The median of the exact range alone is exact.
    history::ReactionCounts low;
    for (std::int32_t i = 1; i <= 60000; ++i)
        low.add(i);
    EXPECT_EQ(low.median(), 30000.5);
    EXPECT_FALSE(low.coarse());
}

TEST(ReactionCounts, WithoutBlocksLeftTimesGoIntoBinsExactBelow512)
{
    std::size_t blocksLeft = 1;
    history::ReactionCounts counts;
    counts.add(300, 1, &blocksLeft);  // takes the one block, 256 ... 511
    EXPECT_EQ(blocksLeft, 0u);
    counts.add(310, 1, &blocksLeft);   // the same block
    counts.add(100, 1, &blocksLeft);   // a bin of one time
    counts.add(1000, 1, &blocksLeft);  // a bin of two times, 1000 and 1001
    EXPECT_TRUE(counts.coarse());
    std::vector<std::pair<std::int32_t, std::uint64_t>> seen;
    counts.forEach([&](std::int32_t ms, std::uint64_t count) { seen.emplace_back(ms, count); });
    EXPECT_EQ(seen, (std::vector<std::pair<std::int32_t, std::uint64_t>>{{100, 1}, {300, 1}, {310, 1}, {1000, 1}}));
    EXPECT_EQ(counts.median(), 305);
}

TEST(ReactionCounts, ManyRoundsOfFewTimesKeepOneCountATime)
{
    history::ReactionCounts counts;
    for (int i = 0; i < 1000000; ++i)
        counts.add(200 + i % 3);
    counts.add(5000, 2);
    std::size_t distinct = 0;
    counts.forEach([&](std::int32_t, std::uint64_t) { ++distinct; });
    EXPECT_EQ(distinct, 4u);
    EXPECT_EQ(counts.count(), 1000002u);
    EXPECT_EQ(counts.median(), 201);

    history::ReactionCounts merged;
    merged.add(1);
    merged.merge(counts);
    EXPECT_EQ(merged.count(), 1000003u);
    EXPECT_EQ(merged.min(), 1);
    EXPECT_EQ(merged.max(), 5000);
}

// Feeds a history text (UTF-8 here) through the parser.
history::ReactionStatistics read(const std::string& utf8,
                                 std::size_t recent = history::ReactionStatistics::DefaultRecentCount)
{
    history::ReactionStatistics statistics(recent);
    history::HistoryParser parser(statistics);
    parser.feed(platform::utf8ToCp1251(utf8));
    parser.finish();
    return statistics;
}

TEST(ReactionStatistics, FiguresPerPlayerAcrossSessionsAndInTotal)
{
    const history::ReactionStatistics statistics = read("   Победа! 250 миллисекунд!\r\n"
                                                        "Вася :> 01.02.2024 10:15:07\r\n"
                                                        "   Победа! 287 миллисекунд!\r\n"
                                                        "   Поражение! 512 миллисекунд!\r\n"
                                                        "Никто :> 01.02.2024 11:00:00\r\n"
                                                        "Маша :> 02.02.2024 09:00:00\r\n"
                                                        "   Поражение! 120 миллисекунд!\r\n"
                                                        "Вася :> 03.02.2024 18:30:00\r\n"
                                                        "   Победа! 199 миллисекунд!\r\n");

    const std::vector<history::PlayerRounds>& players = statistics.players();
    ASSERT_EQ(players.size(), 3u);  // "Никто" played no round
    EXPECT_EQ(players[0].player, "");
    EXPECT_EQ(players[1].player, "Вася");
    EXPECT_EQ(players[2].player, "Маша");

    const history::ReactionFigures vasya = players[1].figures();
    EXPECT_EQ(vasya.rounds, 3u);
    EXPECT_EQ(vasya.wins, 2u);
    EXPECT_EQ(vasya.losses, 1u);
    EXPECT_EQ(vasya.bestMs, 199);
    EXPECT_EQ(vasya.medianMs, 243.0);
    EXPECT_EQ(vasya.meanMs, 243.0);
    EXPECT_EQ(vasya.standardDeviationMs, 44.0);

    const history::ReactionFigures masha = players[2].figures();
    EXPECT_EQ(masha.rounds, 1u);
    EXPECT_EQ(masha.losses, 1u);
    EXPECT_FALSE(masha.bestMs);
    EXPECT_FALSE(masha.medianMs);
    EXPECT_FALSE(masha.meanMs);
    EXPECT_FALSE(masha.standardDeviationMs);

    const history::ReactionFigures total = statistics.total().figures();
    EXPECT_EQ(total.rounds, 5u);
    EXPECT_EQ(total.wins, 3u);
    EXPECT_EQ(total.losses, 2u);
    EXPECT_EQ(total.bestMs, 199);
    EXPECT_EQ(total.medianMs, 250.0);
    EXPECT_EQ(statistics.otherPlayers(), nullptr);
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
    const history::ReactionStatistics statistics = read(history);

    ASSERT_EQ(statistics.players().size(), history::ReactionStatistics::MaxListedPlayers);
    EXPECT_EQ(statistics.players()[0].figures().losses, 1u);
    ASSERT_NE(statistics.otherPlayers(), nullptr);
    EXPECT_EQ(statistics.otherPlayers()->figures().wins, 2u);
    EXPECT_EQ(statistics.otherPlayers()->figures().bestMs, 100 + static_cast<int>(players) - 2);
    EXPECT_EQ(statistics.total().figures().rounds, players + 1);
    EXPECT_FALSE(statistics.coarse());
}

TEST(ReactionStatistics, PlayersShareABoundedNumberOfExactBlocks)
{
    // Every listed player with wins across many blocks: past the shared
    // blocks their times go into bins, the total stays exact.
    std::string history;
    const std::size_t players = history::ReactionStatistics::MaxListedPlayers;
    for (std::size_t i = 0; i < players; ++i) {
        history += "P" + std::to_string(i) + " :> 01.02.2024 10:15:07\r\n";
        for (int block = 0; block < 8; ++block)
            history += "   Победа! " + std::to_string(block * 256 + 100) + " миллисекунд!\r\n";
    }
    const history::ReactionStatistics statistics = read(history);
    std::size_t cells = 0;
    for (const history::PlayerRounds& player : statistics.players()) {
        cells += player.winningMs.capacityCells();
        // Best, mean and deviation exact whatever the counting.
        EXPECT_EQ(player.figures().bestMs, 100);
        EXPECT_EQ(player.figures().meanMs, 3.5 * 256 + 100);
    }
    EXPECT_LE(cells, history::ReactionStatistics::PlayerBlocks * history::ReactionCounts::BlockMs
                         + players * history::ReactionCounts::CoarseBins);
    EXPECT_TRUE(statistics.players().back().figures().coarse);
    EXPECT_FALSE(statistics.players().front().figures().coarse);
    EXPECT_FALSE(statistics.total().figures().coarse);
    EXPECT_EQ(statistics.total().figures().medianMs, 3.5 * 256 + 100);
    EXPECT_TRUE(statistics.coarse());
}

TEST(ReactionStatistics, RecentRoundsAreTheLastOnesInOrderWithTheirLimit)
{
    history::ReactionStatistics statistics = read("   Победа! 1 миллисекунд!\r\n"
                                                  "   Победа! 2 миллисекунд!\r\n"
                                                  "   Параметры: dlinax = 800; dlinay = 600; tim = 5000; ms = 300\r\n"
                                                  "   Поражение! 3 миллисекунд!\r\n"
                                                  "   Победа! 4 миллисекунд!\r\n",
                                                  3);
    statistics.addRound("Вася", RoundResult::Win, 5, 250);

    const std::vector<history::RecentRound> recent = statistics.recentRounds();
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].reactionMs, 3);
    EXPECT_EQ(recent[0].result, RoundResult::Loss);
    EXPECT_EQ(recent[0].reactionLimitMs, 300);
    EXPECT_EQ(recent[1].reactionMs, 4);
    EXPECT_EQ(recent[2].reactionMs, 5);
    EXPECT_EQ(recent[2].reactionLimitMs, 250);

    EXPECT_EQ(read("   Победа! 1 миллисекунд!\r\n", 3).recentRounds()[0].reactionLimitMs, std::nullopt);
    EXPECT_EQ(statistics.players().back().player, "Вася");
    EXPECT_EQ(statistics.total().figures().rounds, 5u);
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
        {{0, 2147483647},
         20,
         {{0, 199999999, 1},
          {200000000, 399999999, 0},
          {400000000, 599999999, 0},
          {600000000, 799999999, 0},
          {800000000, 999999999, 0},
          {1000000000, 1199999999, 0},
          {1200000000, 1399999999, 0},
          {1400000000, 1599999999, 0},
          {1600000000, 1799999999, 0},
          {1800000000, 1999999999, 0},
          {2000000000, 2199999999, 1}}},
    };
    for (const HistogramCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        history::ReactionCounts counts;
        for (const std::int32_t value : c.values)
            counts.add(value);
        std::vector<std::tuple<std::int64_t, std::int64_t, std::uint64_t>> bins;
        for (const history::ReactionBin& bin : history::histogram(counts, c.maxBins))
            bins.emplace_back(bin.fromMs, bin.toMs, bin.count);
        EXPECT_EQ(bins, c.bins);
    }
}

}  // namespace
