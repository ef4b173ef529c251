#pragma once
// Figures of the rounds: how many, won and lost, the losses by kind, and
// the best, median, mean and standard deviation of the winning reactions,
// per player and in total, each of both delay modes together and of each
// alone, the vigilance test's measures of the random-delay rounds, with
// the last rounds in order. Fed by the history reader or round by round;
// memory is bounded whatever the file: the players listed are at most
// MaxListedPlayers, the exact counts of all players together at most
// PlayerBlocks blocks (8 MB), and each count structure at most
// ReactionCounts::MaxCells counts, three of them a player at most (the
// wins of each mode and the late losses of the random one). A file made for
// the worst (a thousand names of 4000 Cyrillic letters, each with a time in
// every bin) takes tirzelya-stats about 87 MB at its peak with the fixed
// delay, about 200 MB with both; ten million distinct times of one
// player about 10 MB.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "history/history_reader.h"

namespace history {

// Reaction times as counts, in memory bounded whatever the times:
// - every time from 0 to ExactLimitMs has a count of its own, so the
//   median is exact; the counts are kept in blocks of BlockMs times, made
//   at a block's first time;
// - a longer time is counted in a bin 1/256 of its size wide, so its
//   median is within 1/512 of the truth (Coarse() says so);
// - the count, best and worst time, mean and standard deviation are exact
//   whatever the times, from running sums.
// A win lasts at most the reaction limit (500 ms at most in the settings
// dialog) and a loss at most a few seconds past the recolour delay (20 s at
// most), so a game-written file is counted exactly throughout; only a
// hand-made one reaches the bins. The whole structure stays below
// MaxCells counts of 8 bytes (about 580 KB); a player whose times stay
// within a second takes a few KB.
class ReactionCounts {
public:
    static constexpr std::int32_t ExactLimitMs = 65535;
    static constexpr std::int32_t BlockMs = 256;
    static constexpr std::size_t Blocks = (ExactLimitMs + 1) / BlockMs;
    // The bins: times below 512 one by one, then 256 bins for each power
    // of two from 512 up to the largest 32-bit time.
    static constexpr std::size_t CoarseBins = 512 + 22 * 256;
    static constexpr std::size_t MaxCells = (ExactLimitMs + 1) + CoarseBins;

    // A time counted exactly only while blocksLeft allows a new block (it
    // is lowered for each); in a bin otherwise. Negative times count in the
    // bin of 0. Without blocksLeft every block may be made.
    void add(std::int32_t ms, std::uint64_t count = 1, std::size_t* blocksLeft = nullptr);
    // The other's times added; a binned time comes as its bin's middle.
    void merge(const ReactionCounts& other);

    std::uint64_t count() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // Whether any time was counted in a bin rather than exactly.
    bool coarse() const { return !m_coarse.empty(); }
    // The counts the structure holds now, exact and binned.
    std::size_t capacityCells() const;

    // The following need at least one value.
    std::int32_t min() const { return m_min; }
    std::int32_t max() const { return m_max; }
    // The middle value; of an even count, the mean of the two middle ones.
    // A value in a bin stands for the bin's middle, within the best and worst times.
    double median() const;
    double mean() const;
    // Of all the values, divided by their count (a spreadsheet's STDEV.P).
    double standardDeviation() const;

    // Each distinct exact value with its count, and each bin at its middle
    // (rounded down, within the best and worst times), smallest first.
    void forEach(const std::function<void(std::int32_t ms, std::uint64_t count)>& visit) const;

private:
    // The k-th smallest value, from 0.
    double nth(std::uint64_t k) const;
    // The bin of a time, and the times a bin holds.
    static std::size_t coarseBin(std::int32_t ms);
    static std::int32_t coarseLow(std::size_t bin);
    static std::int32_t coarseHigh(std::size_t bin);
    std::int32_t coarseMiddle(std::size_t bin) const;

    // m_blocks[b] holds the counts of the times from b * BlockMs; empty until its first time.
    std::vector<std::vector<std::uint64_t>> m_blocks;
    std::size_t m_blockCount = 0;
    // Empty until a time is binned; then CoarseBins counts.
    std::vector<std::uint64_t> m_coarse;
    std::uint64_t m_count = 0;
    std::int32_t m_min = 0;
    std::int32_t m_max = 0;
    __extension__ using Sum = __int128;
    Sum m_sum = 0;
    Sum m_squares = 0;
};

// Reactions from FromMs up to and including ToMs.
struct ReactionBin {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
    std::uint64_t count = 0;
};

// The times in bins of equal width, a round number of milliseconds (1, 2
// or 5 times a power of ten), as few as give at most maxBins bins; from
// the bin of the smallest time to that of the largest, empty bins
// included. Nothing for no times.
std::vector<ReactionBin> histogram(const ReactionCounts& counts, std::size_t maxBins = 20);

// A player's name from the file as one safe line of a table of figures:
// control characters as visible escapes, cut with "…" past
// PlayerNameColumns terminal columns, "(без имени)" for the empty name.
inline constexpr std::size_t PlayerNameColumns = 32;
std::string shownPlayerName(const std::string& player);

// Said where a median was taken from bins (marked "≈" before it).
inline constexpr std::string_view CoarseNote =
    "— медиана приближённая, с точностью до 0,2 %: часть времён посчитана интервалами в 1/256 их длины, "
    "как всегда для времён дольше 65535 мс.";

// Losses told apart as far as the file allows (LossKind).
struct LossCounts {
    std::uint64_t early = 0;
    std::uint64_t falseStart = 0;
    std::uint64_t slow = 0;
    // Early or slow, the file cannot tell which.
    std::uint64_t unclear = 0;

    std::uint64_t total() const { return early + falseStart + slow + unclear; }
    // A loss of that kind; one without a kind counts as unclear.
    void add(LossKind kind);
    LossCounts& operator+=(const LossCounts& other);
    friend bool operator==(const LossCounts&, const LossCounts&) = default;
};

struct ReactionFigures {
    std::uint64_t rounds = 0;
    std::uint64_t wins = 0;
    std::uint64_t losses = 0;
    // Of the winning reactions; empty when there is no win.
    std::optional<std::int32_t> bestMs;
    std::optional<double> medianMs;
    std::optional<double> meanMs;
    std::optional<double> standardDeviationMs;
    // Some winning reaction was longer than ReactionCounts::ExactLimitMs or
    // beyond the exact blocks allowed: the median may be off by 1/512.
    bool coarse = false;
    LossCounts lossKinds;
};

// A response this long or longer is a lapse of attention.
inline constexpr std::int32_t LapseMs = 500;

// The psychomotor vigilance test's measures (Basner and Dinges, 2011) of
// the random-delay rounds. A response is a press at least FalseStartBelowMs
// after the red square, a win or a loss: the test times every response,
// so a loss past the limit is a response too, and one of 500 ms a lapse.
// A tenth of n responses is ceil(n / 10) of them, rounded up so that a run
// of fewer than ten responses still has a fastest and a slowest. Times past
// ReactionCounts::ExactLimitMs come from bins, within 1/512 of the truth.
struct VigilanceFigures {
    std::uint64_t responses = 0;
    // Responses of LapseMs and more.
    std::uint64_t lapses = 0;
    // Presses less than FalseStartBelowMs after the red square; those before
    // it are the early losses.
    std::uint64_t falseStarts = 0;
    // The mean of 1000 / RT over the responses, per second.
    std::optional<double> meanSpeed;
    // The mean RT of the fastest tenth, in milliseconds.
    std::optional<double> fastestTenthMs;
    // The mean of 1000 / RT over the slowest tenth, per second.
    std::optional<double> slowestTenthSpeed;
};

// ceil(n / 10), as the vigilance figures take a tenth.
std::uint64_t tenthOf(std::uint64_t count);
// The measures of the responses' times; those under FalseStartBelowMs are left out.
VigilanceFigures vigilanceFigures(const ReactionCounts& responseMs, std::uint64_t falseStarts);

// The rounds of one delay mode.
struct ModeRounds {
    ReactionCounts winningMs;
    LossCounts losses;
    // With the random delay: the losses at least FalseStartBelowMs after the red
    // square, the responses besides the wins.
    ReactionCounts lateLossMs;

    bool empty() const { return winningMs.empty() && losses.total() == 0; }
};

struct PlayerRounds {
    std::string player;  // UTF-8; empty for rounds before any name
    // By DelayMode: fixed, random.
    std::array<ModeRounds, 2> modes;

    void add(const HistoryRound& round, std::size_t* blocksLeft = nullptr);
    const ModeRounds& mode(DelayMode delayMode) const { return modes[static_cast<std::size_t>(delayMode)]; }
    bool played(DelayMode delayMode) const { return !mode(delayMode).empty(); }
    bool empty() const { return !played(DelayMode::Fixed) && !played(DelayMode::Random); }
    // Of both modes together, and of one.
    ReactionFigures figures() const;
    ReactionFigures figures(DelayMode delayMode) const;
    // Of the random-delay rounds.
    VigilanceFigures vigilance() const;
    // The winning reactions of both modes.
    ReactionCounts winningMs() const;
    // Whether a winning reaction was counted in bins.
    bool coarse() const;
    // The counts the entry holds now, exact and binned.
    std::size_t capacityCells() const;
};

struct RecentRound {
    RoundResult result = RoundResult::Win;
    std::int32_t reactionMs = 0;
    // The reaction limit in effect, when known.
    std::optional<std::int32_t> reactionLimitMs;
    LossKind lossKind = LossKind::None;
};

class ReactionStatistics : public HistoryVisitor {
public:
    // Players beyond this many are summed up together, so a file of a
    // million names still fits in memory.
    static constexpr std::size_t MaxListedPlayers = 1000;
    static constexpr std::size_t DefaultRecentCount = 100;
    // Blocks of exact counts the listed players may take together (8 MB):
    // four blocks, a second of times, for each of a thousand players. A
    // player's times past that go into bins; the total and the other
    // players' sum stay exact.
    static constexpr std::size_t PlayerBlocks = 4096;

    explicit ReactionStatistics(std::size_t recentCount = DefaultRecentCount);

    // A round played now, not read from a file.
    void addRound(const std::string& player, const DecidedRound& round);

    const PlayerRounds& total() const { return m_total; }
    // Players with at least one round, in the order of their first round.
    const std::vector<PlayerRounds>& players() const { return m_players; }
    // The rounds of players past MaxListedPlayers; nothing when there are none.
    const PlayerRounds* otherPlayers() const;
    // Up to the recent count of the last rounds, oldest first.
    std::vector<RecentRound> recentRounds() const;
    // Whether any figure of a player or of the total was counted in bins.
    bool coarse() const;
    // Whether any round was played with the random delay: the views split by mode then.
    bool anyRandom() const { return m_total.played(DelayMode::Random); }

    void onSession(const HistorySession& session) override;
    void onRound(const HistorySession& session, const std::optional<HistorySettings>& settings,
                 const HistoryRound& round) override;

private:
    // A round of an entry; a listed player's exact counts come out of the
    // blocks all listed players share.
    void addTo(PlayerRounds& entry, const HistoryRound& round);
    void count(const HistoryRound& round, std::optional<std::int32_t> limitMs);
    // The player's entry, or m_others once the list is full.
    PlayerRounds& playerEntry(const std::string& player);
    PlayerRounds& currentEntry();

    PlayerRounds m_total;
    std::vector<PlayerRounds> m_players;
    std::unordered_map<std::string, std::size_t> m_playerIndex;
    PlayerRounds m_others;
    std::size_t m_playerBlocksLeft = PlayerBlocks;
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
