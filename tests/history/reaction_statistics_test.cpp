/*
 * Checks that reaction times are counted and summed into the right figures, from single counts up
 * to whole histories. The lowest tests feed times straight into ReactionCounts and compare its
 * figures with a sorted copy or a closed formula. The next ones run history text or a CP1251
 * fixture through the parser into ReactionStatistics, which sums each round under its player and
 * in the total and keeps the recent ones. Vigilance figures and histograms are then derived from
 * such counts. Bounds on memory are checked beside the figures, since exact counting gives way to
 * bins past its limits.
 */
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

// The deviation is that of the whole set, divided by n and not by n - 1: for 300 and 200 the mean
// is 250, both squares are 2500 and the result is 50. The values are added in the order given, so
// an unsorted case also checks that this order does not matter.
struct CountsCase {
    std::vector<std::int32_t> values;
    std::int32_t min, max;
    double median, mean, deviation;
};

TEST(ReactionCounts, FiguresAreExactUpToTheBoundAndCloseAboveIt)
{
    // An even number of times takes the middle of the two central ones: 199, 200, 250, 287, 300,
    // 310 gives (250 + 287) / 2 = 268.5. For 100, 400, 100, 100 the mean is 175 and the squares
    // are three times 5625 and once 50625, so the variance is 67500 / 4 = 16875.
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
        // The tolerance is 1e-4 up to a deviation of 1000 and grows in proportion beyond it:
        // 858893136.08 may be off by about 86.
        EXPECT_NEAR(counts.standardDeviation(), c.deviation, 1e-4 * std::max(1.0, c.deviation / 1000));

        std::vector<std::int32_t> ascending;
        // Each time is written out as often as it was counted, which gives a list to compare place
        // by place with the sorted input. That works only if forEach goes upwards in time, so its
        // order is checked as well.
        counts.forEach([&](std::int32_t ms, std::uint64_t count) { ascending.insert(ascending.end(), count, ms); });
        std::vector<std::int32_t> sorted = c.values;
        std::sort(sorted.begin(), sorted.end());
        // The loop below indexes both lists by the size of the sorted one, so unequal sizes must
        // end the test here.
        ASSERT_EQ(ascending.size(), sorted.size());
        bool coarse = false;
        // For 1000000 the allowance is 1000000 / 512 + 1, about 1954 ms: half the width of a bin,
        // and one more for a middle that is rounded to a whole number.
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            // Past the bound a time is seen at the middle of its bin, 1/256 of it wide.
            if (sorted[i] <= history::ReactionCounts::ExactLimitMs)
                EXPECT_EQ(ascending[i], sorted[i]);
            else
                EXPECT_NEAR(ascending[i], sorted[i], sorted[i] / 512.0 + 1);
            // A single time above the bound is enough to make the counts coarse.
            coarse = coarse || sorted[i] > history::ReactionCounts::ExactLimitMs;
        }
        EXPECT_EQ(counts.coarse(), coarse);
    }
}

// Two million wins, each with a time of its own: the figures are right and
// the counts take no more room than the bound allows.
TEST(ReactionCounts, TwoMillionDistinctTimesStayBoundedAndRight)
{
    // 7919 is prime and does not divide 2000000, so i * 7919 modulo Times hits each of 0 ...
    // 1999999 once, and the + 1 moves them to 1 ... 2000000. The product reaches about 15.8
    // billion, hence the 64-bit arithmetic.
    constexpr std::int32_t Times = 2000000;
    history::ReactionCounts counts;
    // Out of order, so the blocks are not made in a row.
    for (std::int32_t i = 0; i < Times; ++i)
        counts.add(static_cast<std::int32_t>((static_cast<std::int64_t>(i) * 7919) % Times) + 1);

    EXPECT_EQ(counts.count(), static_cast<std::uint64_t>(Times));
    EXPECT_EQ(counts.min(), 1);
    EXPECT_EQ(counts.max(), Times);
    // This is 1000000.5 to the precision of a double, although at least half of the times sit in
    // bins. The mean therefore cannot be worked out from the middles of the bins.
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
    // forEach reports exact times and bins alike, so those past the bound are passed over here. A
    // count of 2 below it would mean that two times had been put together.
    counts.forEach([&](std::int32_t ms, std::uint64_t count) {
        if (ms <= history::ReactionCounts::ExactLimitMs) {
            EXPECT_EQ(count, 1u) << ms;
            ++exact;
        }
    });
    // The times start at 1, not 0, so the exact range gives as many entries as the value of its
    // bound.
    EXPECT_EQ(exact, static_cast<std::uint64_t>(history::ReactionCounts::ExactLimitMs));

    // The median of the exact range alone is exact.
    history::ReactionCounts low;
    for (std::int32_t i = 1; i <= 60000; ++i)
        low.add(i);
    // The central two of 60000 times are 30000 and 30001.
    EXPECT_EQ(low.median(), 30000.5);
    EXPECT_FALSE(low.coarse());
}

TEST(ReactionCounts, WithoutBlocksLeftTimesGoIntoBinsExactBelow512)
{
    // The number of blocks left belongs to the caller and is passed by address, so several counts
    // can draw on one supply. add() takes one off when it opens a block; at zero a time outside
    // the open blocks goes into a bin.
    std::size_t blocksLeft = 1;
    history::ReactionCounts counts;
    counts.add(300, 1, &blocksLeft);  // takes the one block, 256 ... 511
    EXPECT_EQ(blocksLeft, 0u);
    counts.add(310, 1, &blocksLeft);   // the same block
    counts.add(100, 1, &blocksLeft);   // a bin of one time
    counts.add(1000, 1, &blocksLeft);  // a bin of two times, 1000 and 1001
    EXPECT_TRUE(counts.coarse());
    std::vector<std::pair<std::int32_t, std::uint64_t>> seen;
    // Blocks and bins come out merged in one ascending order: 100 from its bin stands before 300
    // and 310 from the block. The bin of two times reports the lower one, 1000.
    counts.forEach([&](std::int32_t ms, std::uint64_t count) { seen.emplace_back(ms, count); });
    EXPECT_EQ(seen, (std::vector<std::pair<std::int32_t, std::uint64_t>>{{100, 1}, {300, 1}, {310, 1}, {1000, 1}}));
    // The median draws on blocks and bins together: the middle two of the four times are 300 and
    // 310.
    EXPECT_EQ(counts.median(), 305);
}

TEST(ReactionCounts, ManyRoundsOfFewTimesKeepOneCountATime)
{
    history::ReactionCounts counts;
    for (int i = 0; i < 1000000; ++i)
        counts.add(200 + i % 3);
    counts.add(5000, 2);
    std::size_t distinct = 0;
    // forEach calls back once for each time with its count, not once for each round, so a million
    // rounds give four calls: 200, 201, 202 and 5000.
    counts.forEach([&](std::int32_t, std::uint64_t) { ++distinct; });
    EXPECT_EQ(distinct, 4u);
    EXPECT_EQ(counts.count(), 1000002u);
    // 200 was added 333334 times, 201 and 202 333333 times each. The central places of 1000002 are
    // 500001 and 500002, and 201 fills the places from 333335 to 666667.
    EXPECT_EQ(counts.median(), 201);

    history::ReactionCounts merged;
    merged.add(1);
    // Merging adds the other counts to those already held and widens the range on both sides: the
    // 1 stays the minimum and 5000 becomes the maximum.
    merged.merge(counts);
    EXPECT_EQ(merged.count(), 1000003u);
    EXPECT_EQ(merged.min(), 1);
    EXPECT_EQ(merged.max(), 5000);
}

// Feeds a history text (UTF-8 here) through the parser.
history::ReactionStatistics read(const std::string& utf8,
                                 std::size_t recent = history::ReactionStatistics::DefaultRecentCount)
{
    // The parser reads CP1251, so the text is converted first, while the names in the results come
    // back as UTF-8. finish() has to follow the last feed(), as a last line without its line end
    // is still to be taken in; the statistics are complete only after it.
    history::ReactionStatistics statistics(recent);
    history::HistoryParser parser(statistics);
    parser.feed(platform::utf8ToCp1251(utf8));
    parser.finish();
    return statistics;
}

TEST(ReactionStatistics, FiguresPerPlayerAcrossSessionsAndInTotal)
{
    // The first win stands before any session heading and goes to a player with an empty name. The
    // two sessions of "Вася" end up in one entry.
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
    // The entries keep the order in which the players first played a round.
    EXPECT_EQ(players[0].player, "");
    EXPECT_EQ(players[1].player, "Вася");
    EXPECT_EQ(players[2].player, "Маша");

    // The times come from wins alone: 287 and 199 give 243 for both median and mean, and 44 for
    // the deviation. The loss at 512 adds to the rounds and losses but not to these.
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
    // Without a win there is no time to report, so these are empty and not 0, even though the loss
    // has a time of 120.
    EXPECT_FALSE(masha.bestMs);
    EXPECT_FALSE(masha.medianMs);
    EXPECT_FALSE(masha.meanMs);
    EXPECT_FALSE(masha.standardDeviationMs);

    // The total pools the wins of all players, 199, 250 and 287, and takes the median of those; it
    // is not made from the medians of the players.
    const history::ReactionFigures total = statistics.total().figures();
    EXPECT_EQ(total.rounds, 5u);
    EXPECT_EQ(total.wins, 3u);
    EXPECT_EQ(total.losses, 2u);
    EXPECT_EQ(total.bestMs, 199);
    EXPECT_EQ(total.medianMs, 250.0);
    // There is no entry for other players as long as everyone fits in the list.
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
    // Player number i wins with 100 + i. The first one past the list has i = MaxListedPlayers,
    // which is players - 2, and is the faster of the two that are summed together.
    EXPECT_EQ(statistics.otherPlayers()->figures().bestMs, 100 + static_cast<int>(players) - 2);
    // One win for each player, and the later loss of P0.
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
        // The wins are 100, 356, 612 and so on up to 1892, one in each stretch of 256 ms, so a
        // single player needs eight blocks for exact counts.
        for (int block = 0; block < 8; ++block)
            history += "   Победа! " + std::to_string(block * 256 + 100) + " миллисекунд!\r\n";
    }
    const history::ReactionStatistics statistics = read(history);
    std::size_t cells = 0;
    for (const history::PlayerRounds& player : statistics.players()) {
        cells += player.capacityCells();
        // Best, mean and deviation exact whatever the counting.
        EXPECT_EQ(player.figures().bestMs, 100);
        EXPECT_EQ(player.figures().meanMs, 3.5 * 256 + 100);
    }
    // All players together hold at most PlayerBlocks exact blocks, and each may have one set of
    // bins besides. Without the shared limit the room would grow by eight blocks with every
    // player.
    EXPECT_LE(cells, history::ReactionStatistics::PlayerBlocks * history::ReactionCounts::BlockMs
                         + players * history::ReactionCounts::CoarseBins);
    // The blocks go to whoever comes first in the history: the first player still gets exact
    // counts, the last one finds none left.
    EXPECT_TRUE(statistics.players().back().figures().coarse);
    EXPECT_FALSE(statistics.players().front().figures().coarse);
    EXPECT_FALSE(statistics.total().figures().coarse);
    // The total does not draw on the players' blocks. Half of all wins are at 868 or below and
    // half at 1124 or above, so the median is (868 + 1124) / 2 = 996.
    EXPECT_EQ(statistics.total().figures().medianMs, 3.5 * 256 + 100);
    // One coarse player is enough to make the whole coarse, even with an exact total.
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
    // A round added directly joins the same sequence as the parsed ones and pushes out the oldest
    // kept: 2 goes, and 3, 4 and 5 stay. It brings its own limit of 250, while the parsed rounds
    // take the 300 of the parameters line before them.
    statistics.addRound("Вася", {RoundResult::Win, 5, false, 250});

    const std::vector<history::RecentRound> recent = statistics.recentRounds();
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].reactionMs, 3);
    EXPECT_EQ(recent[0].result, RoundResult::Loss);
    EXPECT_EQ(recent[0].reactionLimitMs, 300);
    EXPECT_EQ(recent[1].reactionMs, 4);
    EXPECT_EQ(recent[2].reactionMs, 5);
    EXPECT_EQ(recent[2].reactionLimitMs, 250);

    // A round with no parameters line before it has no limit, told by an empty value and not by 0.
    EXPECT_EQ(read("   Победа! 1 миллисекунд!\r\n", 3).recentRounds()[0].reactionLimitMs, std::nullopt);
    EXPECT_EQ(statistics.players().back().player, "Вася");
    // Rounds that have left the recent list still count in the total.
    EXPECT_EQ(statistics.total().figures().rounds, 5u);
}

// The fixture mixes both delay modes, two players, every kind of loss and
// hand-edited lines; its figures are worked out by hand:
//   Аня, fixed: win 200; losses 250 (within the limit of 300: early), 900 (early or slow).
//   Аня, random: wins 250, 300, 150; losses -40 (early), 80 (false start), 600 (slow).
//   Борис, fixed: win 220; losses 700 (limit 500 by then: early or slow), 400 (early).
//   Борис, random: wins 200, 500; losses 500 (past 300: slow), 450 (within 500: unclear).
// Five lines are unknown: a drawn delay of "12x", a win with a minus, a minus
// with the fixed delay, a random range of 3000 to 6001, a fixed line without its end.
TEST(ReactionStatistics, FiguresOfEachDelayModeAndTheVigilanceMeasuresOfTheRandomOne)
{
    history::ReactionStatistics statistics;
    const history::HistoryReadStatus status =
        history::readHistoryFile(TIRZELYA_FIXTURES "/history_delay_modes_cp1251.txt", statistics);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status.lines, 36u);
    // Unknown lines are skipped and counted but do not fail the reading.
    EXPECT_EQ(status.skippedLines, 5u);
    ASSERT_EQ(statistics.players().size(), 2u);
    const history::PlayerRounds& anya = statistics.players()[0];
    const history::PlayerRounds& boris = statistics.players()[1];
    EXPECT_EQ(anya.player, "Аня");
    EXPECT_EQ(boris.player, "Борис");
    EXPECT_TRUE(statistics.anyRandom());

    using Mode = std::optional<storage::DelayMode>;
    // An empty Mode stands for both modes together and makes the loop call figures() without an
    // argument.
    const Mode all, fixed = storage::DelayMode::Fixed, random = storage::DelayMode::Random;
    // The wins of the total are 150, 200, 200, 220, 250, 300 and 500: the fourth is 220, the sum
    // 1820 over 7 is 260, and the squared distances from 260 add up to 80200.
    const struct {
        const char* what;
        const history::PlayerRounds& entry;
        Mode mode;
        std::uint64_t rounds, wins;
        // Early, false start, slow, unclear.
        history::LossCounts losses;
        std::int32_t best;
        double median, mean, deviation;
    } cases[] = {
        {"Аня", anya, all, 9, 4, {2, 1, 1, 1}, 150, 225, 225, std::sqrt(3125.0)},
        {"Аня, fixed", anya, fixed, 3, 1, {1, 0, 0, 1}, 200, 200, 200, 0},
        {"Аня, random", anya, random, 6, 3, {1, 1, 1, 0}, 150, 250, 700.0 / 3, std::sqrt(35000.0 / 9)},
        {"Борис", boris, all, 7, 3, {1, 0, 1, 2}, 200, 220, 920.0 / 3, std::sqrt(168800.0 / 9)},
        {"Борис, fixed", boris, fixed, 3, 1, {1, 0, 0, 1}, 220, 220, 220, 0},
        {"Борис, random", boris, random, 4, 2, {0, 0, 1, 1}, 200, 350, 350, 150},
        {"total", statistics.total(), all, 16, 7, {3, 1, 2, 3}, 150, 220, 260, std::sqrt(80200.0 / 7)},
        {"total, fixed", statistics.total(), fixed, 6, 2, {2, 0, 0, 2}, 200, 210, 210, 10},
        {"total, random", statistics.total(), random, 10, 5, {1, 1, 2, 1}, 150, 250, 280, std::sqrt(14600.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const history::ReactionFigures figures = c.mode ? c.entry.figures(*c.mode) : c.entry.figures();
        EXPECT_EQ(figures.rounds, c.rounds);
        EXPECT_EQ(figures.wins, c.wins);
        EXPECT_EQ(figures.losses, c.rounds - c.wins);
        // The four kinds add up to the losses, since a loss that cannot be decided is counted as
        // unclear instead of being dropped.
        EXPECT_EQ(figures.lossKinds, c.losses);
        EXPECT_EQ(figures.bestMs, c.best);
        EXPECT_EQ(figures.medianMs, c.median);
        EXPECT_NEAR(*figures.meanMs, c.mean, 1e-9);
        EXPECT_NEAR(*figures.standardDeviationMs, c.deviation, 1e-9);
        EXPECT_FALSE(figures.coarse);
    }

    // The responses, at least 100 ms after the red square, wins and losses:
    //   Аня 150, 250, 300, 600; Борис 200, 450, 500, 500. A tenth of four is one.
    const struct {
        const char* what;
        const history::PlayerRounds& entry;
        // A lapse is a response of 500 ms or more: 600 and both 500s count, 450 does not. An early
        // press is no false start, so of the losses at -40 and 80 only the second is one.
        std::uint64_t responses, lapses, falseStarts;
        // Speeds are 1000 / ms and are averaged as speeds. For "Аня" 6.67, 4, 3.33 and 1.67 give
        // 3.92, whereas the mean time of 325 ms would give 3.08.
        double meanSpeed, fastestMs, slowestSpeed;
    } vigilance[] = {
        {"Аня", anya, 4, 1, 1, (1000.0 / 150 + 4 + 1000.0 / 300 + 1000.0 / 600) / 4, 150, 1000.0 / 600},
        {"Борис", boris, 4, 2, 0, (5 + 1000.0 / 450 + 2 + 2) / 4, 200, 2},
        {"total", statistics.total(), 8, 3, 1,
         (1000.0 / 150 + 4 + 1000.0 / 300 + 1000.0 / 600 + 5 + 1000.0 / 450 + 2 + 2) / 8, 150, 1000.0 / 600},
    };
    for (const auto& c : vigilance) {
        SCOPED_TRACE(c.what);
        const history::VigilanceFigures figures = c.entry.vigilance();
        EXPECT_EQ(figures.responses, c.responses);
        EXPECT_EQ(figures.lapses, c.lapses);
        EXPECT_EQ(figures.falseStarts, c.falseStarts);
        EXPECT_NEAR(*figures.meanSpeed, c.meanSpeed, 1e-9);
        EXPECT_NEAR(*figures.fastestTenthMs, c.fastestMs, 1e-9);
        EXPECT_NEAR(*figures.slowestTenthSpeed, c.slowestSpeed, 1e-9);
    }
}

TEST(ReactionStatistics, VigilanceFiguresTakeATenthRoundedUp)
{
    // A tenth of eleven is two: the fastest, 100 and 200, average 150 ms, and the slowest, 400 and
    // one of the 200s, average (2.5 + 5) / 2 = 3.75 as speeds. A tenth of 25 is three, taken from
    // within the count of one time.
    const struct {
        const char* what;
        std::vector<std::pair<std::int32_t, std::uint64_t>> times;  // a time and how often
        std::uint64_t responses, lapses;
        std::optional<double> meanSpeed, fastestMs, slowestSpeed;
    } cases[] = {
        {"no response", {}, 0, 0, {}, {}, {}},
        {"times under 100 ms are no responses", {{99, 3}}, 0, 0, {}, {}, {}},
        {"one response is its own tenth", {{250, 1}}, 1, 0, 4, 250, 4},
        {"ten: a tenth of one", {{200, 9}, {500, 1}}, 10, 1, (9 * 5 + 2) / 10.0, 200, 2},
        {"eleven: a tenth of two, across times",
         {{100, 1}, {200, 9}, {400, 1}},
         11,
         0,
         (10 + 9 * 5 + 2.5) / 11,
         150,
         (5 + 2.5) / 2},
        {"a tenth within one time's count", {{250, 20}, {1000, 5}}, 25, 5, (20 * 4 + 5 * 1) / 25.0, 250, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        history::ReactionCounts counts;
        for (const auto& [ms, count] : c.times)
            counts.add(ms, count);
        // False starts are handed in and come back unchanged, even without a response; they are
        // not derived from the times under 100 ms in the counts.
        const history::VigilanceFigures figures = history::vigilanceFigures(counts, 7);
        EXPECT_EQ(figures.responses, c.responses);
        EXPECT_EQ(figures.lapses, c.lapses);
        EXPECT_EQ(figures.falseStarts, 7u);
        EXPECT_EQ(figures.meanSpeed.has_value(), c.meanSpeed.has_value());
        // With no response the figures are empty and must not be read.
        if (!c.meanSpeed)
            continue;
        EXPECT_NEAR(*figures.meanSpeed, *c.meanSpeed, 1e-9);
        EXPECT_NEAR(*figures.fastestTenthMs, *c.fastestMs, 1e-9);
        EXPECT_NEAR(*figures.slowestTenthSpeed, *c.slowestSpeed, 1e-9);
    }
    // Rounding up makes the tenth at least one as soon as there is a response, so its averages
    // have something to divide by.
    EXPECT_EQ(history::tenthOf(0), 0u);
    EXPECT_EQ(history::tenthOf(1), 1u);
    EXPECT_EQ(history::tenthOf(10), 1u);
    EXPECT_EQ(history::tenthOf(11), 2u);
}

// This run's rounds come from the game, which knows an early press: its
// losses are told apart exactly, in either mode.
TEST(ReactionStatistics, RoundsOfThisRunKeepTheirModeAndExactLossKinds)
{
    using storage::DelayMode;
    history::ReactionStatistics run;
    // The third value marks an early press. It makes this loss early and the next one slow, where
    // a fixed loss of 900 read from a file would be unclear.
    run.addRound({}, {RoundResult::Loss, 120, true, 300, DelayMode::Fixed, 3000});
    run.addRound({}, {RoundResult::Loss, 900, false, 300, DelayMode::Fixed, 3000});
    run.addRound({}, {RoundResult::Win, 250, false, 300, DelayMode::Random, 4500});
    run.addRound({}, {RoundResult::Loss, 60, false, 300, DelayMode::Random, 5000});
    run.addRound({}, {RoundResult::Loss, 700, false, 300, DelayMode::Random, 3100});
    EXPECT_EQ(run.total().figures(DelayMode::Fixed).lossKinds, (history::LossCounts{1, 0, 1, 0}));
    EXPECT_EQ(run.total().figures(DelayMode::Random).lossKinds, (history::LossCounts{0, 1, 1, 0}));
    // The responses are 250 and 700, of which 700 is a lapse. The 60 is too quick to be one, and
    // the fixed rounds are left out.
    EXPECT_EQ(run.total().vigilance().responses, 2u);
    EXPECT_EQ(run.total().vigilance().lapses, 1u);
    EXPECT_EQ(run.recentRounds().back().lossKind, history::LossKind::Slow);
}

}  // namespace

namespace {

// Both ends of a bin belong to it. They are 64-bit because the last bin may end past the largest
// 32-bit time, as at 2199999999 below.
struct HistogramCase {
    std::vector<std::int32_t> values;
    std::size_t maxBins;
    std::vector<std::tuple<std::int64_t, std::int64_t, std::uint64_t>> bins;
};

TEST(ReactionHistogram, RoundBinWidthsFromTheFirstTimeToTheLast)
{
    // Bins start at a multiple of their width, and the width grows until maxBins is enough. In two
    // bins, 0 and 19 fit a width of 10, but 0 and 20 would need three, so 20 is taken. For the
    // full range a width of 100000000 would need 22 bins, over the 20 allowed; 200000000 needs 11.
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
        // Bins without a time are part of the result, with a count of 0, as for 202 between 201
        // and 203.
        for (const history::ReactionBin& bin : history::histogram(counts, c.maxBins))
            bins.emplace_back(bin.fromMs, bin.toMs, bin.count);
        EXPECT_EQ(bins, c.bins);
    }
}

}  // namespace
