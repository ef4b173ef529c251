/*
 * Gathers rounds into counts of reaction times and works the figures out from those counts when
 * asked. A round arrives through onSession() and onRound(), or through addRound(), and is added to
 * its player's entry, to the total and to the ring of recent rounds. Each entry splits its rounds
 * by delay mode, and each mode keeps ReactionCounts and LossCounts. Median, histogram, merge and
 * vigilance figures all walk the counts through ReactionCounts::forEach() and rely on its rising
 * order or on its values lying between min() and max(). The listed players draw their exact blocks
 * from one shared budget, m_playerBlocksLeft.
 */
#include "history/reaction_statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/terminal_text.h"

namespace history {
namespace {

// Stands for m_others in m_currentIndex, beside NotLookedUp (-1). The list holds at most
// MaxListedPlayers entries, so neither value can be a real index.
constexpr std::size_t OthersIndex = static_cast<std::size_t>(-2);

// The multiple of width at or below value, for negative values too.
std::int64_t floorTo(std::int64_t value, std::int64_t width)
{
    // Division rounds toward zero, which is too high for a negative value: -7 / 5 is -1, and -5
    // lies above -7, so the quotient drops to -2 and the result is -10.
    const std::int64_t q = value / width;
    return (q * width > value ? q - 1 : q) * width;
}

// The smallest of 1, 2, 5, 10, 20, 50 ... that covers min to max in at most maxBins bins.
std::int64_t binWidth(std::int64_t min, std::int64_t max, std::size_t maxBins)
{
    for (std::int64_t power = 1;; power *= 10)
        for (const std::int64_t step : {1, 2, 5}) {
            const std::int64_t width = step * power;
            // The last bin's number, counted from 0, must be below maxBins. For 183 to 412 and 20
            // bins, width 10 gives (410 - 180) / 10 = 23, too many; width 20 gives (400 - 180) /
            // 20 = 11, so twelve bins of 20.
            if (static_cast<std::uint64_t>((floorTo(max, width) - floorTo(min, width)) / width) < maxBins)
                return width;
        }
}

// The caller passes coarse because winningMs may be a merged copy, which can't tell whether its
// sources had binned times.
ReactionFigures figuresOf(const ReactionCounts& winningMs, const LossCounts& losses, bool coarse)
{
    ReactionFigures figures;
    figures.wins = winningMs.count();
    figures.losses = losses.total();
    figures.lossKinds = losses;
    figures.rounds = figures.wins + figures.losses;
    figures.coarse = coarse;
    // Without a win the optional figures stay empty: the mean would divide by zero and the median
    // would look for a value before the first.
    if (!winningMs.empty()) {
        figures.bestMs = winningMs.min();
        figures.medianMs = winningMs.median();
        figures.meanMs = winningMs.mean();
        figures.standardDeviationMs = winningMs.standardDeviation();
    }
    return figures;
}

}  // namespace

void ReactionCounts::add(std::int32_t ms, std::uint64_t count, std::size_t* blocksLeft)
{
    // A count of zero must not reach the lines below, or ms would become the minimum or maximum
    // without having occurred.
    if (count == 0)
        return;
    if (m_count == 0) {
        m_min = ms;
        m_max = ms;
    } else {
        m_min = std::min(m_min, ms);
        m_max = std::max(m_max, ms);
    }
    m_count += count;
    // Each factor is widened before the multiplication: a negative ms times an unsigned count
    // would otherwise wrap round, and the squares of long times need more than 64 bits.
    m_sum += static_cast<Sum>(ms) * static_cast<Sum>(count);
    m_squares += static_cast<Sum>(ms) * static_cast<Sum>(ms) * static_cast<Sum>(count);

    // The time 1300 goes to block 5, which starts at 1280, cell 20.
    if (ms >= 0 && ms <= ExactLimitMs) {
        const auto block = static_cast<std::size_t>(ms / BlockMs);
        if (m_blocks.empty())
            m_blocks.resize(Blocks);
        std::vector<std::uint64_t>& counts = m_blocks[block];
        // The budget is spent only on a new block. A block already made goes on counting exactly
        // when blocksLeft is 0, while a time whose block can't be made falls through to the bins.
        if (counts.empty() && (!blocksLeft || *blocksLeft > 0)) {
            counts.resize(BlockMs);
            ++m_blockCount;
            if (blocksLeft)
                --*blocksLeft;
        }
        if (!counts.empty()) {
            counts[static_cast<std::size_t>(ms % BlockMs)] += count;
            return;
        }
    }
    if (m_coarse.empty())
        m_coarse.resize(CoarseBins);
    m_coarse[coarseBin(ms)] += count;
}

void ReactionCounts::merge(const ReactionCounts& other)
{
    // No budget is passed, so a bin's middle up to ExactLimitMs lands in an exact cell here. The
    // result's coarse() may then be false although other's was true.
    other.forEach([this](std::int32_t ms, std::uint64_t count) { add(ms, count); });
}

std::size_t ReactionCounts::capacityCells() const
{
    return m_blockCount * static_cast<std::size_t>(BlockMs) + m_coarse.size();
}

std::size_t ReactionCounts::coarseBin(std::int32_t ms)
{
    if (ms < 512)
        return static_cast<std::size_t>(std::max(ms, 0));
    const auto value = static_cast<std::uint32_t>(ms);
    const int power = std::bit_width(value) - 1;  // 9 ... 30
    // The shift keeps the nine leading bits, a number from 256 to 511, whose last eight choose the
    // bin within its power of two. For 100000 the power is 16 and 100000 >> 8 is 390, so the bin
    // is 512 + 7 * 256 + 134 = 2438.
    return 512 + static_cast<std::size_t>(power - 9) * 256 + ((value >> (power - 8)) - 256);
}

std::int32_t ReactionCounts::coarseLow(std::size_t bin)
{
    if (bin < 512)
        return static_cast<std::int32_t>(bin);
    const int power = 9 + static_cast<int>((bin - 512) / 256);
    // The reverse of coarseBin(): bin 2438 gives power 16 and (256 + 134) << 8 = 99840.
    // coarseHigh() adds the width less one, 255, for 100095.
    return static_cast<std::int32_t>((256 + (bin - 512) % 256) << (power - 8));
}

std::int32_t ReactionCounts::coarseHigh(std::size_t bin)
{
    if (bin < 512)
        return static_cast<std::int32_t>(bin);
    const int power = 9 + static_cast<int>((bin - 512) / 256);
    return static_cast<std::int32_t>(coarseLow(bin) + ((std::int64_t{1} << (power - 8)) - 1));
}

std::int32_t ReactionCounts::coarseMiddle(std::size_t bin) const
{
    const std::int64_t middle = (std::int64_t{coarseLow(bin)} + coarseHigh(bin)) / 2;
    // The middle can lie outside the times really seen: with 100000 alone, its bin's middle is
    // 99967, and the clamp brings it back to 100000. histogram() needs this to stay within its
    // bins.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(middle, m_min, m_max));
}

void ReactionCounts::forEach(const std::function<void(std::int32_t, std::uint64_t)>& visit) const
{
    // Exact times and bins interleave by value: a bin below 65536 holds
    // times whose block could not be made.
    std::size_t bin = 0;
    // Visits the bins not yet visited that start below limit. bin lives outside the lambda, so
    // each call goes on where the last one stopped and no bin is visited twice.
    const auto binsBelow = [&](std::int64_t limit) {
        for (; bin < m_coarse.size() && coarseLow(bin) < limit; ++bin)
            if (m_coarse[bin])
                visit(coarseMiddle(bin), m_coarse[bin]);
    };
    for (std::size_t block = 0; block < m_blocks.size(); ++block) {
        const std::vector<std::uint64_t>& counts = m_blocks[block];
        for (std::size_t i = 0; i < counts.size(); ++i) {
            if (!counts[i])
                continue;
            const auto ms = static_cast<std::int32_t>(block * BlockMs + i);
            binsBelow(ms);
            visit(ms, counts[i]);
        }
    }
    // The limit is above every 32-bit time, so this visits all the bins left after the last exact
    // time.
    binsBelow(std::int64_t{1} << 32);
}

double ReactionCounts::nth(std::uint64_t k) const
{
    std::int32_t found = 0;
    bool done = false;
    std::uint64_t seen = 0;
    // The value sought is the first whose running count exceeds k: with 300 counted twice and 310
    // once, k = 1 gives 300 and k = 2 gives 310. forEach() can't be stopped, so done makes the
    // remaining visits do nothing.
    forEach([&](std::int32_t ms, std::uint64_t count) {
        if (done)
            return;
        seen += count;
        if (k < seen) {
            found = ms;
            done = true;
        }
    });
    return found;
}

double ReactionCounts::median() const
{
    const std::uint64_t half = m_count / 2;
    if (m_count % 2)
        return nth(half);
    // For four values half is 2, and the middle ones are numbers 1 and 2, counted from 0.
    return (nth(half - 1) + nth(half)) / 2;
}

double ReactionCounts::mean() const
{
    return static_cast<double>(static_cast<long double>(m_sum) / static_cast<long double>(m_count));
}

double ReactionCounts::standardDeviation() const
{
    // n * sum(x^2) - sum(x)^2 is exact while it fits; past 2^32 rounds the
    // long double form is close enough.
    const auto n = static_cast<Sum>(m_count);
    long double variance = 0;
    if (m_count <= (std::uint64_t{1} << 32)) {
        // For 200 and 300 this is 2 * 130000 - 500 * 500 = 10000; divided by 4 it is 2500, a
        // deviation of 50. With at most 2^32 values of 32 bits each product stays within 2^126,
        // which Sum can hold.
        const Sum spread = n * m_squares - m_sum * m_sum;
        variance = static_cast<long double>(spread) / (static_cast<long double>(n) * static_cast<long double>(n));
    } else {
        const long double mean = static_cast<long double>(m_sum) / static_cast<long double>(n);
        variance = static_cast<long double>(m_squares) / static_cast<long double>(n) - mean * mean;
    }
    // Rounding in the long double form can leave a tiny negative variance, which would make the
    // root NaN.
    return static_cast<double>(std::sqrt(std::max<long double>(variance, 0)));
}

std::string shownPlayerName(const std::string& player)
{
    if (player.empty())
        return "(без имени)";
    // Escapes are put in before the cut, because they take columns that the limit must count.
    return platform::cutToColumns(platform::visibleControls(player), PlayerNameColumns);
}

std::vector<ReactionBin> histogram(const ReactionCounts& counts, std::size_t maxBins)
{
    if (counts.empty() || maxBins == 0)
        return {};
    const std::int64_t min = counts.min();
    const std::int64_t max = counts.max();
    const std::int64_t width = binWidth(min, max, maxBins);
    const std::int64_t first = floorTo(min, width);
    std::vector<ReactionBin> bins(static_cast<std::size_t>((floorTo(max, width) - first) / width + 1));
    for (std::size_t i = 0; i < bins.size(); ++i) {
        bins[i].fromMs = first + static_cast<std::int64_t>(i) * width;
        bins[i].toMs = bins[i].fromMs + width - 1;
    }
    counts.forEach([&](std::int32_t ms, std::uint64_t count) {
        // forEach() gives only values from min to max, so the index always falls inside bins.
        bins[static_cast<std::size_t>((floorTo(ms, width) - first) / width)].count += count;
    });
    return bins;
}

void LossCounts::add(LossKind kind)
{
    switch (kind) {
    case LossKind::Early:
        ++early;
        return;
    case LossKind::FalseStart:
        ++falseStart;
        return;
    case LossKind::Slow:
        ++slow;
        return;
    case LossKind::None:  // a loss nobody told the kind of
    case LossKind::Unclear:
        ++unclear;
        return;
    }
}

LossCounts& LossCounts::operator+=(const LossCounts& other)
{
    early += other.early;
    falseStart += other.falseStart;
    slow += other.slow;
    unclear += other.unclear;
    return *this;
}

// 20 gives 2 and 21 gives 3. Adding the remainder's one after the division can't overflow, as
// count + 9 could.
std::uint64_t tenthOf(std::uint64_t count) { return count / 10 + (count % 10 != 0); }

VigilanceFigures vigilanceFigures(const ReactionCounts& responseMs, std::uint64_t falseStarts)
{
    VigilanceFigures figures;
    figures.falseStarts = falseStarts;
    // A first pass, because the size of a tenth must be known before the second pass can tell
    // which responses belong to it.
    responseMs.forEach([&](std::int32_t ms, std::uint64_t count) {
        if (ms < FalseStartBelowMs)
            return;
        figures.responses += count;
        if (ms >= LapseMs)
            figures.lapses += count;
    });
    if (figures.responses == 0)
        return figures;
    const std::uint64_t tenth = tenthOf(figures.responses);
    const std::uint64_t slowFrom = figures.responses - tenth;
    double speeds = 0;
    double fastest = 0;
    double slowest = 0;
    std::uint64_t seen = 0;
    responseMs.forEach([&](std::int32_t ms, std::uint64_t count) {
        if (ms < FalseStartBelowMs)
            return;
        const double speed = 1000.0 / ms;
        // Speeds are averaged, not times: 500 and 1000 ms give 2 and 1, a mean of 1.5, whereas
        // 1000 / 750 would be 1.33.
        speeds += speed * static_cast<double>(count);
        // The part of this time's count that lies among the fastest, and among the slowest.
        const std::uint64_t fast = seen < tenth ? std::min(count, tenth - seen) : 0;
        // Times come smallest first, so the slowest tenth is whatever lies past slowFrom. Of 25
        // responses a tenth is 3 and slowFrom is 22; a last time counted 5 times begins at seen =
        // 20 and gives min(5, 25 - 22) = 3. With a single response the same one is both fastest
        // and slowest.
        const std::uint64_t slow = seen + count > slowFrom ? std::min(count, seen + count - slowFrom) : 0;
        fastest += static_cast<double>(ms) * static_cast<double>(fast);
        slowest += speed * static_cast<double>(slow);
        seen += count;
    });
    const auto n = static_cast<double>(figures.responses);
    figures.meanSpeed = speeds / n;
    figures.fastestTenthMs = fastest / static_cast<double>(tenth);
    figures.slowestTenthSpeed = slowest / static_cast<double>(tenth);
    return figures;
}

void PlayerRounds::add(const HistoryRound& round, std::size_t* blocksLeft)
{
    ModeRounds& rounds = modes[static_cast<std::size_t>(round.delayMode)];
    if (round.result == RoundResult::Win) {
        rounds.winningMs.add(round.reactionMs, 1, blocksLeft);
        return;
    }
    rounds.losses.add(round.lossKind);
    // Other losses leave only their kind: the times kept here serve vigilance() alone, which reads
    // just the random mode.
    if (round.delayMode == DelayMode::Random && round.lossKind != LossKind::Early
        && round.reactionMs >= FalseStartBelowMs)
        rounds.lateLossMs.add(round.reactionMs, 1, blocksLeft);
}

ReactionFigures PlayerRounds::figures(DelayMode delayMode) const
{
    const ModeRounds& rounds = mode(delayMode);
    return figuresOf(rounds.winningMs, rounds.losses, rounds.winningMs.coarse());
}

ReactionFigures PlayerRounds::figures() const
{
    const ModeRounds& fixed = mode(DelayMode::Fixed);
    const ModeRounds& random = mode(DelayMode::Random);
    // Merged only when both modes have wins: a file of one mode costs no copy.
    if (random.winningMs.empty() || fixed.winningMs.empty()) {
        LossCounts losses = fixed.losses;
        losses += random.losses;
        const ReactionCounts& wins = random.winningMs.empty() ? fixed.winningMs : random.winningMs;
        return figuresOf(wins, losses, wins.coarse());
    }
    LossCounts losses = fixed.losses;
    losses += random.losses;
    // coarse is asked of the two sources, since merging may have put their bin middles into exact
    // cells.
    return figuresOf(winningMs(), losses, fixed.winningMs.coarse() || random.winningMs.coarse());
}

ReactionCounts PlayerRounds::winningMs() const
{
    ReactionCounts wins = mode(DelayMode::Fixed).winningMs;
    wins.merge(mode(DelayMode::Random).winningMs);
    return wins;
}

VigilanceFigures PlayerRounds::vigilance() const
{
    const ModeRounds& random = mode(DelayMode::Random);
    // Merged into a copy, so the entry's wins stay apart from its losses. Wins below
    // FalseStartBelowMs are dropped later, in vigilanceFigures().
    ReactionCounts responses = random.winningMs;
    responses.merge(random.lateLossMs);
    return vigilanceFigures(responses, random.losses.falseStart);
}

bool PlayerRounds::coarse() const
{
    return std::any_of(modes.begin(), modes.end(), [](const ModeRounds& rounds) { return rounds.winningMs.coarse(); });
}

std::size_t PlayerRounds::capacityCells() const
{
    std::size_t cells = 0;
    for (const ModeRounds& rounds : modes)
        cells += rounds.winningMs.capacityCells() + rounds.lateLossMs.capacityCells();
    return cells;
}

ReactionStatistics::ReactionStatistics(std::size_t recentCount) : m_recentCount(recentCount)
{
    m_recent.reserve(recentCount);
}

void ReactionStatistics::addRound(const std::string& player, const DecidedRound& round)
{
    const HistoryRound played = historyRoundOf(round);
    addTo(playerEntry(player), played);
    count(played, round.reactionLimitMs);
}

const PlayerRounds* ReactionStatistics::otherPlayers() const { return m_others.empty() ? nullptr : &m_others; }

bool ReactionStatistics::coarse() const
{
    if (m_total.coarse() || m_others.coarse())
        return true;
    return std::any_of(m_players.begin(), m_players.end(), [](const PlayerRounds& player) { return player.coarse(); });
}

std::vector<RecentRound> ReactionStatistics::recentRounds() const
{
    if (m_recent.size() < m_recentCount)
        return m_recent;
    // In a full ring m_recentNext is the oldest round. With room for three, rounds A, B, C, D lie
    // as D, B, C with m_recentNext at 1, and come out as B, C, D. Until the ring is full it is
    // already in order.
    std::vector<RecentRound> rounds(m_recent.begin() + static_cast<std::ptrdiff_t>(m_recentNext), m_recent.end());
    rounds.insert(rounds.end(), m_recent.begin(), m_recent.begin() + static_cast<std::ptrdiff_t>(m_recentNext));
    return rounds;
}

void ReactionStatistics::onSession(const HistorySession& session)
{
    // The entry is looked up at the session's first round, so players
    // without rounds are not listed.
    m_currentIndex = NotLookedUp;
    m_currentPlayer = session.player;
}

void ReactionStatistics::onRound(const HistorySession& /*session*/, const std::optional<HistorySettings>& settings,
                                 const HistoryRound& round)
{
    addTo(currentEntry(), round);
    count(round, settings ? std::optional<std::int32_t>(settings->reactionLimitMs) : std::nullopt);
}

void ReactionStatistics::addTo(PlayerRounds& entry, const HistoryRound& round)
{
    // The sum of the other players is known by its address, so entry must be the reference from
    // playerEntry() or currentEntry(), not a copy.
    entry.add(round, &entry == &m_others ? nullptr : &m_playerBlocksLeft);
}

void ReactionStatistics::count(const HistoryRound& round, std::optional<std::int32_t> limitMs)
{
    m_total.add(round);
    // With no room for recent rounds, the code below would index an empty ring and take a
    // remainder by zero.
    if (m_recentCount == 0)
        return;
    const RecentRound recent{round.result, round.reactionMs, limitMs, round.lossKind};
    if (m_recent.size() < m_recentCount) {
        m_recent.push_back(recent);
    } else {
        m_recent[m_recentNext] = recent;
        m_recentNext = (m_recentNext + 1) % m_recentCount;
    }
}

PlayerRounds& ReactionStatistics::playerEntry(const std::string& player)
{
    // Looked up before the size check, so players already listed keep their own entries once the
    // list is full.
    const auto found = m_playerIndex.find(player);
    if (found != m_playerIndex.end())
        return m_players[found->second];
    if (m_players.size() >= MaxListedPlayers)
        return m_others;
    // The size before push_back is the new entry's index. Names past the limit get no index entry
    // either, which keeps the map bounded too.
    m_playerIndex.emplace(player, m_players.size());
    m_players.push_back(PlayerRounds{player, {}});
    return m_players.back();
}

PlayerRounds& ReactionStatistics::currentEntry()
{
    if (m_currentIndex == NotLookedUp) {
        PlayerRounds& entry = playerEntry(m_currentPlayer);
        // An index is kept, not a pointer, because push_back may move the entries. m_others is
        // tested first, since the subtraction is only valid for an entry inside m_players.
        m_currentIndex = &entry == &m_others ? OthersIndex : static_cast<std::size_t>(&entry - m_players.data());
    }
    return m_currentIndex == OthersIndex ? m_others : m_players[m_currentIndex];
}

}  // namespace history
