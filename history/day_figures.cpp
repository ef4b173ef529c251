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

bool DayTimes::add(std::int32_t ms, bool newCellAllowed)
{
    ++m_count;
    const auto at = std::lower_bound(m_cells.begin(), m_cells.end(), ms,
                                     [](const auto& cell, std::int32_t value) { return cell.first < value; });
    if (at != m_cells.end() && at->first == ms && at->second < std::numeric_limits<std::uint32_t>::max()) {
        ++at->second;
        return false;
    }
    if (newCellAllowed || m_cells.empty()) {
        // Grown by a quarter, not doubled: most days hold a few hundred times.
        const auto position = at - m_cells.begin();
        if (m_cells.size() == m_cells.capacity())
            m_cells.reserve(m_cells.size() + m_cells.size() / 4 + 4);
        m_cells.insert(m_cells.begin() + position, {ms, 1});
        return true;
    }
    // No room for a new time: the nearest one the day has takes it.
    auto nearest = at;
    if (nearest == m_cells.end() || (nearest != m_cells.begin() && ms - (nearest - 1)->first < nearest->first - ms))
        --nearest;
    if (nearest->second < std::numeric_limits<std::uint32_t>::max())
        ++nearest->second;
    m_approximate = true;
    return false;
}

void DayTimes::addTo(ReactionCounts& counts) const
{
    for (const auto& [ms, count] : m_cells)
        counts.add(ms, count);
}

double DayTimes::median() const
{
    const auto nth = [this](std::uint64_t k) {
        std::uint64_t seen = 0;
        for (const auto& [ms, count] : m_cells) {
            seen += count;
            if (k < seen)
                return static_cast<double>(ms);
        }
        return static_cast<double>(m_cells.back().first);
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
    m_sessionDays[0] = m_sessionDays[1] = NotLookedUp;
}

void DayStatistics::onRound(const HistorySession& /*session*/, const std::optional<HistorySettings>& /*settings*/,
                            const HistoryRound& round)
{
    const std::uint32_t index = dayEntry(round.delayMode);
    if (index == NoDay) {
        ++m_unplaced;
        return;
    }
    Day& day = m_days[index];
    ++day.rounds;
    if (round.result == RoundResult::Win && day.wins.add(round.reactionMs, m_cells < m_maxCells && day.wins.cells() < MaxDayCells))
        ++m_cells;
}

std::uint32_t DayStatistics::dayEntry(DelayMode mode)
{
    std::uint32_t& entry = m_sessionDays[mode == DelayMode::Random];
    if (entry != NotLookedUp)
        return entry;
    entry = NoDay;
    if (!m_dayNumber)
        return entry;
    std::uint32_t player = 0;
    if (const auto found = m_playerIndex.find(m_player); found != m_playerIndex.end()) {
        player = found->second;
    } else {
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
    if (m_days.size() >= m_maxDays)
        return entry;
    entry = static_cast<std::uint32_t>(m_days.size());
    m_days.push_back({player, *m_dayNumber, mode, 0, {}});
    m_dayIndex.emplace(key, entry);
    m_playerDays[player].push_back(entry);
    m_anyRandom = m_anyRandom || mode == DelayMode::Random;
    return entry;
}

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
        if (day->number > today.number())
            continue;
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
