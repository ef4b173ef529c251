#pragma once
// Figures by day: per player, calendar day and delay mode, the rounds, the
// wins and the median and best of the wins; and from them a player's
// progress: the personal best with the day it was first set, and the last
// seven days beside all the days before them.
//
// A day is the local calendar day of the session's start, as the name line
// writes it: a session that runs past midnight counts whole by its start.
// Rounds before the first name line have no day; a name line with a date
// that does not exist is an unknown line to the reader, skipped and counted
// there. Both keep their rounds out of the days.
//
// Memory is bounded whatever the file. A day counts its winning times in
// one count per millisecond from its best to its worst win, so its median is
// exact; that span is at most DayTimes::MaxSpanMs, and all the days
// together hold at most MaxCells counts (2 bytes each, 4 MB). A time that
// would pass either bound is counted at the nearer end of the day's span,
// and the day's median is marked approximate; the best stays exact. At most
// MaxDays days (about 100 bytes each) are told apart, and players past
// MaxListedPlayers are left out; their rounds are counted as unplaced. A
// game-written history of ten million rounds over five years keeps about
// 500 counts a day, a few MB in all.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "history/history_reader.h"
#include "history/reaction_statistics.h"

namespace history {

struct CalendarDay {
    int year = 1970;
    int month = 1;
    int day = 1;

    // Days since 1970-01-01, negative before it.
    std::int32_t number() const;
    static CalendarDay fromNumber(std::int32_t number);
    // "2024-02-01"
    std::string isoText() const;
    // "01.02.2024", as the name line writes a date.
    std::string dottedText() const;
    auto operator<=>(const CalendarDay&) const = default;
};

// The day a session started on; nothing for the rounds before any name.
std::optional<CalendarDay> dayOf(const HistorySession& session);

// The winning times of one day: a count for every millisecond of its span.
class DayTimes {
public:
    static constexpr std::int32_t MaxSpanMs = 4096;

    // Counted exactly when the time is in the span, or the span may grow to
    // it by at most cellsAllowed counts (the first time of a day always);
    // at the nearer end of the span otherwise. Returns the counts added.
    std::size_t add(std::int32_t ms, std::size_t cellsAllowed);
    // Each time with its count into counts.
    void addTo(ReactionCounts& counts) const;

    std::uint64_t count() const { return m_count; }
    bool empty() const { return m_count == 0; }
    bool approximate() const { return m_approximate; }
    std::size_t cells() const { return m_counts.size(); }
    // The following need at least one time.
    std::int32_t best() const { return m_best; }
    // The middle time; of an even count, the mean of the two middle ones.
    double median() const;

private:
    void countAt(std::size_t index);
    std::uint64_t countOf(std::size_t index) const;

    // m_counts[i] counts the time m_low + i, up to 65535; a count past
    // that goes on in m_spilled, which a game-written day never needs.
    std::int32_t m_low = 0;
    std::vector<std::uint16_t> m_counts;
    std::vector<std::pair<std::int32_t, std::uint64_t>> m_spilled;
    std::uint64_t m_count = 0;
    std::int32_t m_best = 0;
    bool m_approximate = false;
};

struct DayRow {
    std::string player;  // UTF-8, as the file names the player
    CalendarDay day;
    DelayMode mode = DelayMode::Fixed;
    std::uint64_t rounds = 0;
    std::uint64_t wins = 0;
    std::optional<double> medianMs;
    std::optional<std::int32_t> bestMs;
    // The median took some time at the nearest one the day kept.
    bool approximate = false;
};

// A player's progress in one delay mode.
struct ModeProgress {
    std::uint64_t days = 0;
    std::uint64_t rounds = 0;
    std::uint64_t wins = 0;
    // The best win and the first day it was reached.
    std::optional<std::int32_t> bestMs;
    std::optional<CalendarDay> bestDay;
    // The wins of the last seven days, today included, and of every day before them.
    std::uint64_t lastWeekWins = 0;
    std::uint64_t earlierWins = 0;
    std::optional<double> lastWeekMedianMs;
    std::optional<double> earlierMedianMs;
    bool approximate = false;

    // The last week's median less the earlier one: negative is faster.
    std::optional<double> changeMs() const;
};

// The seven days that end with today.
inline constexpr int LastWeekDays = 7;

class DayStatistics : public HistoryVisitor {
public:
    static constexpr std::size_t MaxCells = std::size_t{2} << 20;
    static constexpr std::size_t MaxDays = 32768;
    static constexpr std::size_t MaxListedPlayers = 1000;

    explicit DayStatistics(std::size_t maxCells = MaxCells, std::size_t maxDays = MaxDays);

    // Players with at least one round on a day, in the order of their first such round.
    const std::vector<std::string>& players() const { return m_players; }
    // Every player's days, by player, then day, the fixed delay before the random one.
    std::vector<DayRow> rows() const;
    std::vector<DayRow> rows(std::size_t player) const;
    bool played(std::size_t player, DelayMode mode) const;
    // Whether any day has random-delay rounds: the views show the mode then.
    bool anyRandom() const { return m_anyRandom; }
    ModeProgress progress(std::size_t player, DelayMode mode, CalendarDay today) const;

    // Rounds without a day, or past the bounds above.
    std::uint64_t unplacedRounds() const { return m_unplaced; }
    std::size_t cells() const { return m_cells; }

    void onSession(const HistorySession& session) override;
    void onRound(const HistorySession& session, const std::optional<HistorySettings>& settings,
                 const HistoryRound& round) override;

private:
    struct Day {
        std::uint32_t player = 0;
        std::int32_t number = 0;
        DelayMode mode = DelayMode::Fixed;
        std::uint64_t rounds = 0;
        DayTimes wins;
    };
    static constexpr std::uint32_t NoDay = static_cast<std::uint32_t>(-1);
    static constexpr std::uint32_t NotLookedUp = static_cast<std::uint32_t>(-2);

    // The day's entry of the current session in a mode; NoDay when it has none.
    std::uint32_t dayEntry(DelayMode mode);
    DayRow rowOf(const Day& day) const;
    // The player's days, by day, then mode.
    std::vector<const Day*> daysOf(std::size_t player) const;

    std::size_t m_maxCells;
    std::size_t m_maxDays;
    std::vector<Day> m_days;
    std::unordered_map<std::uint64_t, std::uint32_t> m_dayIndex;
    std::vector<std::string> m_players;
    std::unordered_map<std::string, std::uint32_t> m_playerIndex;
    std::vector<std::vector<std::uint32_t>> m_playerDays;
    std::size_t m_cells = 0;
    std::uint64_t m_unplaced = 0;
    bool m_anyRandom = false;

    // The current session.
    std::string m_player;
    std::optional<std::int32_t> m_dayNumber;
    // The session's entries by mode, looked up at its first round of each.
    std::uint32_t m_sessionDays[2] = {NotLookedUp, NotLookedUp};
};

}  // namespace history
