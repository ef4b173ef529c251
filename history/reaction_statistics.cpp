#include "history/reaction_statistics.h"

#include <cmath>

namespace history {
namespace {

constexpr std::size_t OthersIndex = static_cast<std::size_t>(-2);

// The multiple of width at or below value, for negative values too.
std::int64_t FloorTo(std::int64_t value, std::int64_t width)
{
    const std::int64_t q = value / width;
    return (q * width > value ? q - 1 : q) * width;
}

// The smallest of 1, 2, 5, 10, 20, 50 ... that covers min to max in at most maxBins bins.
std::int64_t BinWidth(std::int64_t min, std::int64_t max, std::size_t maxBins)
{
    for (std::int64_t power = 1;; power *= 10)
        for (const std::int64_t step : {1, 2, 5}) {
            const std::int64_t width = step * power;
            if (static_cast<std::uint64_t>((FloorTo(max, width) - FloorTo(min, width)) / width) < maxBins)
                return width;
        }
}

}  // namespace

void ReactionCounts::Add(std::int32_t ms, std::uint64_t count)
{
    if (count == 0)
        return;
    if (ms >= 0 && ms < DenseLimit) {
        const auto index = static_cast<std::size_t>(ms);
        if (index >= m_dense.size())
            m_dense.resize(index + 1);
        m_dense[index] += count;
    } else {
        m_sparse[ms] += count;
    }
    m_count += count;
}

void ReactionCounts::Merge(const ReactionCounts& other)
{
    other.ForEach([this](std::int32_t ms, std::uint64_t count) { Add(ms, count); });
}

void ReactionCounts::ForEach(const std::function<void(std::int32_t, std::uint64_t)>& visit) const
{
    // Negative times would come first; the reader never gives any, but a
    // caller might.
    auto sparse = m_sparse.begin();
    for (; sparse != m_sparse.end() && sparse->first < 0; ++sparse)
        visit(sparse->first, sparse->second);
    for (std::size_t ms = 0; ms < m_dense.size(); ++ms)
        if (m_dense[ms])
            visit(static_cast<std::int32_t>(ms), m_dense[ms]);
    for (; sparse != m_sparse.end(); ++sparse)
        visit(sparse->first, sparse->second);
}

std::int32_t ReactionCounts::Nth(std::uint64_t k) const
{
    std::int32_t found = 0;
    bool done = false;
    std::uint64_t seen = 0;
    ForEach([&](std::int32_t ms, std::uint64_t count) {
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

std::int32_t ReactionCounts::Min() const { return Nth(0); }
std::int32_t ReactionCounts::Max() const { return Nth(m_count - 1); }

double ReactionCounts::Median() const
{
    const std::uint64_t half = m_count / 2;
    if (m_count % 2)
        return Nth(half);
    return (static_cast<double>(Nth(half - 1)) + static_cast<double>(Nth(half))) / 2;
}

double ReactionCounts::Mean() const
{
    long double sum = 0;
    ForEach([&](std::int32_t ms, std::uint64_t count) {
        sum += static_cast<long double>(ms) * static_cast<long double>(count);
    });
    return static_cast<double>(sum / static_cast<long double>(m_count));
}

double ReactionCounts::StandardDeviation() const
{
    const long double mean = Mean();
    long double squares = 0;
    ForEach([&](std::int32_t ms, std::uint64_t count) {
        const long double deviation = static_cast<long double>(ms) - mean;
        squares += deviation * deviation * static_cast<long double>(count);
    });
    return static_cast<double>(std::sqrt(squares / static_cast<long double>(m_count)));
}

std::vector<ReactionBin> Histogram(const ReactionCounts& counts, std::size_t maxBins)
{
    if (counts.Empty() || maxBins == 0)
        return {};
    const std::int64_t min = counts.Min();
    const std::int64_t max = counts.Max();
    const std::int64_t width = BinWidth(min, max, maxBins);
    const std::int64_t first = FloorTo(min, width);
    std::vector<ReactionBin> bins(static_cast<std::size_t>((FloorTo(max, width) - first) / width + 1));
    for (std::size_t i = 0; i < bins.size(); ++i) {
        bins[i].FromMs = first + static_cast<std::int64_t>(i) * width;
        bins[i].ToMs = bins[i].FromMs + width - 1;
    }
    counts.ForEach([&](std::int32_t ms, std::uint64_t count) {
        bins[static_cast<std::size_t>((FloorTo(ms, width) - first) / width)].Count += count;
    });
    return bins;
}

void PlayerRounds::Add(RoundResult result, std::int32_t reactionMs)
{
    if (result == RoundResult::Win)
        WinningMs.Add(reactionMs);
    else
        ++Losses;
}

ReactionFigures PlayerRounds::Figures() const
{
    ReactionFigures figures;
    figures.Wins = WinningMs.Count();
    figures.Losses = Losses;
    figures.Rounds = figures.Wins + figures.Losses;
    if (!WinningMs.Empty()) {
        figures.BestMs = WinningMs.Min();
        figures.MedianMs = WinningMs.Median();
        figures.MeanMs = WinningMs.Mean();
        figures.StandardDeviationMs = WinningMs.StandardDeviation();
    }
    return figures;
}

ReactionStatistics::ReactionStatistics(std::size_t recentCount) : m_recentCount(recentCount)
{
    m_recent.reserve(recentCount);
}

void ReactionStatistics::AddRound(const std::string& player, RoundResult result, std::int32_t reactionMs,
                                  std::optional<std::int32_t> reactionLimitMs)
{
    PlayerEntry(player).Add(result, reactionMs);
    Count(result, reactionMs, reactionLimitMs);
}

const PlayerRounds* ReactionStatistics::OtherPlayers() const
{
    return m_others.WinningMs.Empty() && m_others.Losses == 0 ? nullptr : &m_others;
}

std::vector<RecentRound> ReactionStatistics::RecentRounds() const
{
    if (m_recent.size() < m_recentCount)
        return m_recent;
    std::vector<RecentRound> rounds(m_recent.begin() + static_cast<std::ptrdiff_t>(m_recentNext), m_recent.end());
    rounds.insert(rounds.end(), m_recent.begin(), m_recent.begin() + static_cast<std::ptrdiff_t>(m_recentNext));
    return rounds;
}

void ReactionStatistics::OnSession(const HistorySession& session)
{
    // The entry is looked up at the session's first round, so players
    // without rounds are not listed.
    m_currentIndex = NotLookedUp;
    m_currentPlayer = session.Player;
}

void ReactionStatistics::OnRound(const HistorySession& /*session*/, const std::optional<HistorySettings>& settings,
                                 const HistoryRound& round)
{
    CurrentEntry().Add(round.Result, round.ReactionMs);
    Count(round.Result, round.ReactionMs,
          settings ? std::optional<std::int32_t>(settings->ReactionLimitMs) : std::nullopt);
}

void ReactionStatistics::Count(RoundResult result, std::int32_t reactionMs, std::optional<std::int32_t> limitMs)
{
    m_total.Add(result, reactionMs);
    if (m_recentCount == 0)
        return;
    const RecentRound recent{result, reactionMs, limitMs};
    if (m_recent.size() < m_recentCount) {
        m_recent.push_back(recent);
    } else {
        m_recent[m_recentNext] = recent;
        m_recentNext = (m_recentNext + 1) % m_recentCount;
    }
}

PlayerRounds& ReactionStatistics::PlayerEntry(const std::string& player)
{
    const auto found = m_playerIndex.find(player);
    if (found != m_playerIndex.end())
        return m_players[found->second];
    if (m_players.size() >= MaxListedPlayers)
        return m_others;
    m_playerIndex.emplace(player, m_players.size());
    m_players.push_back(PlayerRounds{player, 0, {}});
    return m_players.back();
}

PlayerRounds& ReactionStatistics::CurrentEntry()
{
    if (m_currentIndex == NotLookedUp) {
        PlayerRounds& entry = PlayerEntry(m_currentPlayer);
        m_currentIndex = &entry == &m_others ? OthersIndex : static_cast<std::size_t>(&entry - m_players.data());
    }
    return m_currentIndex == OthersIndex ? m_others : m_players[m_currentIndex];
}

}  // namespace history
