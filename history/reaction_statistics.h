#pragma once
// Figures of the rounds: how many, won and lost, and the best, median,
// mean and standard deviation of the winning reactions, per player and in
// total, with the last rounds in order. Fed by the history reader or round
// by round; memory grows with the players and the distinct reaction times,
// never with the number of rounds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/history_reader.h"

namespace history {

// Reaction times as a count per millisecond value, so the median is exact.
class ReactionCounts {
public:
    void Add(std::int32_t ms, std::uint64_t count = 1);
    void Merge(const ReactionCounts& other);

    std::uint64_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // The following need at least one value.
    std::int32_t Min() const;
    std::int32_t Max() const;
    // The middle value; of an even count, the mean of the two middle ones.
    double Median() const;
    double Mean() const;
    // Of all the values, divided by their count (a spreadsheet's STDEV.P).
    double StandardDeviation() const;

    // Each distinct value with its count, smallest first.
    void ForEach(const std::function<void(std::int32_t ms, std::uint64_t count)>& visit) const;

private:
    // The k-th smallest value, from 0.
    std::int32_t Nth(std::uint64_t k) const;

    // Most times are short: those below DenseLimit by index, the rest by key.
    static constexpr std::int32_t DenseLimit = 2048;
    std::vector<std::uint64_t> m_dense;
    std::map<std::int32_t, std::uint64_t> m_sparse;
    std::uint64_t m_count = 0;
};

// Reactions from FromMs up to and including ToMs.
struct ReactionBin {
    std::int64_t FromMs = 0;
    std::int64_t ToMs = 0;
    std::uint64_t Count = 0;
};

// The times in bins of equal width, a round number of milliseconds (1, 2
// or 5 times a power of ten), as few as give at most maxBins bins; from
// the bin of the smallest time to that of the largest, empty bins
// included. Nothing for no times.
std::vector<ReactionBin> Histogram(const ReactionCounts& counts, std::size_t maxBins = 20);

struct ReactionFigures {
    std::uint64_t Rounds = 0;
    std::uint64_t Wins = 0;
    std::uint64_t Losses = 0;
    // Of the winning reactions; empty when there is no win.
    std::optional<std::int32_t> BestMs;
    std::optional<double> MedianMs;
    std::optional<double> MeanMs;
    std::optional<double> StandardDeviationMs;
};

struct PlayerRounds {
    std::string Player;  // UTF-8; empty for rounds before any name
    std::uint64_t Losses = 0;
    ReactionCounts WinningMs;

    void Add(RoundResult result, std::int32_t reactionMs);
    ReactionFigures Figures() const;
};

struct RecentRound {
    RoundResult Result = RoundResult::Win;
    std::int32_t ReactionMs = 0;
    // The reaction limit in effect, when known.
    std::optional<std::int32_t> ReactionLimitMs;
};

class ReactionStatistics : public HistoryVisitor {
public:
    // Players beyond this many are summed up together, so a file of a
    // million names still fits in memory.
    static constexpr std::size_t MaxListedPlayers = 1000;
    static constexpr std::size_t DefaultRecentCount = 100;

    explicit ReactionStatistics(std::size_t recentCount = DefaultRecentCount);

    // A round played now, not read from a file.
    void AddRound(const std::string& player, RoundResult result, std::int32_t reactionMs,
                  std::optional<std::int32_t> reactionLimitMs = std::nullopt);

    const PlayerRounds& Total() const { return m_total; }
    // Players with at least one round, in the order of their first round.
    const std::vector<PlayerRounds>& Players() const { return m_players; }
    // The rounds of players past MaxListedPlayers; nothing when there are none.
    const PlayerRounds* OtherPlayers() const;
    // Up to the recent count of the last rounds, oldest first.
    std::vector<RecentRound> RecentRounds() const;

    void OnSession(const HistorySession& session) override;
    void OnRound(const HistorySession& session, const std::optional<HistorySettings>& settings,
                 const HistoryRound& round) override;

private:
    void Count(RoundResult result, std::int32_t reactionMs, std::optional<std::int32_t> limitMs);
    // The player's entry, or m_others once the list is full.
    PlayerRounds& PlayerEntry(const std::string& player);
    PlayerRounds& CurrentEntry();

    PlayerRounds m_total;
    std::vector<PlayerRounds> m_players;
    std::unordered_map<std::string, std::size_t> m_playerIndex;
    PlayerRounds m_others;
    // The current session's player entry, looked up at its first round.
    static constexpr std::size_t NotLookedUp = static_cast<std::size_t>(-1);
    std::size_t m_currentIndex = NotLookedUp;
    std::string m_currentPlayer;
    // A ring of the last rounds; m_recentNext is where the next one goes.
    std::vector<RecentRound> m_recent;
    std::size_t m_recentCount;
    std::size_t m_recentNext = 0;
};

}  // namespace history
