/*
 * Gathers the rounds of a history into one entry per player, calendar day and delay mode, and
 * works medians, bests and progress out of those entries when asked. A session has to be reported
 * before its rounds: onSession keeps the player and the day, the first round in a mode finds or
 * makes the entry, and later rounds of the session reuse its index. Winning times go into the
 * entry's DayTimes, whose growth is charged to one budget of counts shared by the days.
 */
#include "history/day_figures.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/integer_text.h"

namespace history {
namespace {

// The day, the player and the mode in one key.
std::uint64_t dayKey(std::uint32_t player, std::int32_t number, DelayMode mode)
{
    // The player sits from bit 33 up, the mode in bit 32, the day in the low 32 bits. The day is
    // made unsigned at 32 bits first, otherwise a negative number would extend its sign over the
    // mode and the player.
    return (std::uint64_t{player} << 33) | (std::uint64_t{mode == DelayMode::Random} << 32)
           | static_cast<std::uint32_t>(number);
}

}  // namespace

std::int32_t CalendarDay::number() const
{
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    return static_cast<std::int32_t>(std::chrono::sys_days(date).time_since_epoch().count());
}

CalendarDay CalendarDay::fromNumber(std::int32_t number)
{
    const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(number))};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

std::string CalendarDay::isoText() const
{
    using platform::zeroPadded;
    return zeroPadded(year, 4) + '-' + zeroPadded(month, 2) + '-' + zeroPadded(day, 2);
}

std::string CalendarDay::dottedText() const
{
    using platform::zeroPadded;
    return zeroPadded(day, 2) + '.' + zeroPadded(month, 2) + '.' + zeroPadded(year, 4);
}

std::optional<CalendarDay> dayOf(const HistorySession& session)
{
    if (!session.started)
        return std::nullopt;
    return CalendarDay{session.started->year, session.started->month, session.started->day};
}

// Times of 250 and then 300, with cells to spare: the first makes a span of one count; the second
// needs 51, gets 83 with the slack, covers 250 to 332 and returns 82.
std::size_t DayTimes::add(std::int32_t ms, std::size_t cellsAllowed)
{
    // Room made beyond a new time, so a day's times coming in any order
    // grow the span a few times only.
    constexpr std::int32_t Slack = 32;
    // Taken before the time is placed, so it holds the real time even when the count lands at an
    // end of the span.
    m_best = m_count == 0 ? ms : std::min(m_best, ms);
    ++m_count;
    if (m_counts.empty()) {
        m_low = ms;
        m_counts.assign(1, 0);
        countAt(0);
        return 1;
    }
    // One past the last time of the span, in 64 bits because the sum may pass the range of a
    // 32-bit time.
    const std::int64_t high = std::int64_t{m_low} + static_cast<std::int64_t>(m_counts.size());
    if (ms >= m_low && ms < high) {
        countAt(static_cast<std::size_t>(ms - m_low));
        return 0;
    }
    // The span from ms to the far end, with and without the slack.
    const bool below = ms < m_low;
    const std::int64_t needed = below ? high - ms : std::int64_t{ms} + 1 - m_low;
    // The time lies outside the span here, so needed is larger than the present size and the
    // unsigned subtraction cannot wrap.
    if (needed > MaxSpanMs || static_cast<std::uint64_t>(needed) - m_counts.size() > cellsAllowed) {
        countAt(below ? 0 : m_counts.size() - 1);
        m_approximate = true;
        return 0;
    }
    // Never less than needed, since the check above has shown that both caps reach it; near a cap
    // only the slack shrinks.
    const std::int64_t wanted =
        std::min<std::int64_t>({needed + Slack, MaxSpanMs, static_cast<std::int64_t>(m_counts.size() + cellsAllowed)});
    std::int64_t grown = wanted - static_cast<std::int64_t>(m_counts.size());
    // With a span from 20 and a new time of 5, 15 counts are needed and the slack makes it 47; the
    // limit cuts that to 20, so the span starts at 0.
    if (below) {
        // Not below 0: no win is.
        grown = std::min<std::int64_t>(grown, std::int64_t{m_low} - std::min(ms, 0));
        grown = std::max<std::int64_t>(grown, std::int64_t{m_low} - ms);
        m_counts.insert(m_counts.begin(), static_cast<std::size_t>(grown), 0);
        // Moves together with the zeros put in front, so that index i still stands for m_low + i.
        m_low -= static_cast<std::int32_t>(grown);
    } else {
        grown = std::max(grown, std::int64_t{ms} + 1 - high);
        m_counts.resize(m_counts.size() + static_cast<std::size_t>(grown), 0);
    }
    countAt(static_cast<std::size_t>(ms - m_low));
    return static_cast<std::size_t>(grown);
}

void DayTimes::countAt(std::size_t index)
{
    if (m_counts[index] < std::numeric_limits<std::uint16_t>::max()) {
        ++m_counts[index];
        return;
    }
    // The overflow is kept by time and not by index, because growth at the front shifts the
    // indexes.
    const std::int32_t ms = m_low + static_cast<std::int32_t>(index);
    const auto spilled =
        std::find_if(m_spilled.begin(), m_spilled.end(), [ms](const auto& entry) { return entry.first == ms; });
    if (spilled != m_spilled.end())
        ++spilled->second;
    else
        m_spilled.emplace_back(ms, 1);
}

std::uint64_t DayTimes::countOf(std::size_t index) const
{
    std::uint64_t count = m_counts[index];
    if (!m_spilled.empty()) {
        const std::int32_t ms = m_low + static_cast<std::int32_t>(index);
        for (const auto& [time, more] : m_spilled)
            if (time == ms)
                count += more;
    }
    return count;
}

void DayTimes::addTo(ReactionCounts& counts) const
{
    // Testing the cell alone is enough: a time spills only once its cell is full, so a zero cell
    // has nothing in m_spilled.
    for (std::size_t i = 0; i < m_counts.size(); ++i)
        if (m_counts[i])
            counts.add(m_low + static_cast<std::int32_t>(i), countOf(i));
}

// Walks the running total to the k-th time, counted from 0. For 200, 200, 210 and 230 half is 2,
// so the times at 1 and 2 are 200 and 210, and the median is 205. Without a time half - 1 would
// wrap round, hence the need for at least one.
double DayTimes::median() const
{
    const auto nth = [this](std::uint64_t k) {
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < m_counts.size(); ++i) {
            seen += countOf(i);
            if (k < seen)
                return static_cast<double>(m_low + static_cast<std::int32_t>(i));
        }
        return static_cast<double>(m_low + static_cast<std::int32_t>(m_counts.size()) - 1);
    };
    const std::uint64_t half = m_count / 2;
    return m_count % 2 ? nth(half) : (nth(half - 1) + nth(half)) / 2;
}

std::optional<double> ModeProgress::changeMs() const
{
    if (!lastWeekMedianMs || !earlierMedianMs)
        return std::nullopt;
    return *lastWeekMedianMs - *earlierMedianMs;
}

DayStatistics::DayStatistics(std::size_t maxCells, std::size_t maxDays) : m_maxCells(maxCells), m_maxDays(maxDays) {}

void DayStatistics::onSession(const HistorySession& session)
{
    m_player = session.player;
    const std::optional<CalendarDay> day = dayOf(session);
    m_dayNumber = day ? std::optional(day->number()) : std::nullopt;
    // Both modes are looked up anew; an index left from the session before would give these rounds
    // to its player and day.
    m_sessionDays[0] = m_sessionDays[1] = NotLookedUp;
}

void DayStatistics::onRound(const HistorySession& /*session*/, const std::optional<HistorySettings>& /*settings*/,
                            const HistoryRound& round)
{
    // Looked up before the reference below is taken, since a new entry may move the whole of
    // m_days.
    const std::uint32_t index = dayEntry(round.delayMode);
    if (index == NoDay) {
        ++m_unplaced;
        return;
    }
    Day& day = m_days[index];
    ++day.rounds;
    // The total can pass the limit, because a day's first time is counted even with nothing left;
    // the comparison keeps the subtraction from wrapping then.
    if (round.result == RoundResult::Win)
        m_cells += day.wins.add(round.reactionMs, m_cells < m_maxCells ? m_maxCells - m_cells : 0);
}

std::uint32_t DayStatistics::dayEntry(DelayMode mode)
{
    std::uint32_t& entry = m_sessionDays[mode == DelayMode::Random];
    if (entry != NotLookedUp)
        return entry;
    // Set before the checks, so that a refusal is remembered and the session's further rounds in
    // this mode go straight to unplaced.
    entry = NoDay;
    if (!m_dayNumber)
        return entry;
    std::uint32_t player = 0;
    if (const auto found = m_playerIndex.find(m_player); found != m_playerIndex.end()) {
        player = found->second;
    } else {
        // A full list of days turns a new player away too; otherwise m_players would name someone
        // without a day.
        if (m_players.size() >= MaxListedPlayers || m_days.size() >= m_maxDays)
            return entry;
        player = static_cast<std::uint32_t>(m_players.size());
        m_playerIndex.emplace(m_player, player);
        m_players.push_back(m_player);
        m_playerDays.emplace_back();
    }
    const std::uint64_t key = dayKey(player, *m_dayNumber, mode);
    if (const auto found = m_dayIndex.find(key); found != m_dayIndex.end())
        return entry = found->second;
    // Checked after the search, so days already known go on taking rounds when no new one fits.
    if (m_days.size() >= m_maxDays)
        return entry;
    entry = static_cast<std::uint32_t>(m_days.size());
    m_days.push_back({player, *m_dayNumber, mode, 0, {}});
    m_dayIndex.emplace(key, entry);
    m_playerDays[player].push_back(entry);
    m_anyRandom = m_anyRandom || mode == DelayMode::Random;
    return entry;
}

// Entries are listed in the order they were made, which need not be the calendar's, hence the
// sort. The pointers lead into m_days and hold only until another day is added.
std::vector<const DayStatistics::Day*> DayStatistics::daysOf(std::size_t player) const
{
    std::vector<const Day*> days;
    for (const std::uint32_t index : m_playerDays[player])
        days.push_back(&m_days[index]);
    std::sort(days.begin(), days.end(),
              [](const Day* a, const Day* b) { return std::pair(a->number, a->mode) < std::pair(b->number, b->mode); });
    return days;
}

DayRow DayStatistics::rowOf(const Day& day) const
{
    DayRow row{m_players[day.player],
               CalendarDay::fromNumber(day.number),
               day.mode,
               day.rounds,
               day.wins.count(),
               std::nullopt,
               std::nullopt,
               day.wins.approximate()};
    // A day of losses alone keeps both figures empty, as median() and best() need a win.
    if (!day.wins.empty()) {
        row.medianMs = day.wins.median();
        row.bestMs = day.wins.best();
    }
    return row;
}

std::vector<DayRow> DayStatistics::rows(std::size_t player) const
{
    std::vector<DayRow> rows;
    for (const Day* day : daysOf(player))
        rows.push_back(rowOf(*day));
    return rows;
}

std::vector<DayRow> DayStatistics::rows() const
{
    std::vector<DayRow> all;
    for (std::size_t player = 0; player < m_players.size(); ++player) {
        std::vector<DayRow> own = rows(player);
        all.insert(all.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    return all;
}

bool DayStatistics::played(std::size_t player, DelayMode mode) const
{
    return std::any_of(m_playerDays[player].begin(), m_playerDays[player].end(),
                       [&](std::uint32_t index) { return m_days[index].mode == mode; });
}

ModeProgress DayStatistics::progress(std::size_t player, DelayMode mode, CalendarDay today) const
{
    ModeProgress progress;
    // With today as day 100 the week runs from 94 to 100, and day 93 is the last of the earlier
    // ones.
    const std::int32_t weekStart = today.number() - (LastWeekDays - 1);
    ReactionCounts lastWeek;
    ReactionCounts earlier;
    for (const Day* day : daysOf(player)) {
        if (day->mode != mode)
            continue;
        ++progress.days;
        progress.rounds += day->rounds;
        progress.wins += day->wins.count();
        progress.approximate = progress.approximate || day->wins.approximate();
        if (day->wins.empty())
            continue;
        // Days come in order, so the first day of a best is the one kept.
        if (!progress.bestMs || day->wins.best() < *progress.bestMs) {
            progress.bestMs = day->wins.best();
            progress.bestDay = CalendarDay::fromNumber(day->number);
        }
        // Days after today count in the totals and the best but in neither period, so lastWeekWins
        // and earlierWins may add up to less than wins.
        if (day->number > today.number())
            continue;
        // The times themselves are pooled, not the days' medians, so a day weighs by its number of
        // wins.
        day->wins.addTo(day->number >= weekStart ? lastWeek : earlier);
    }
    progress.lastWeekWins = lastWeek.count();
    progress.earlierWins = earlier.count();
    if (!lastWeek.empty())
        progress.lastWeekMedianMs = lastWeek.median();
    if (!earlier.empty())
        progress.earlierMedianMs = earlier.median();
    return progress;
}

}  // namespace history
