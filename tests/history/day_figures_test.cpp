/*
 * Feeds history lines to DayStatistics and checks the rows per player, day and delay mode, the
 * progress figures, and the bounds on what is kept. Most tests go through HistoryParser, with
 * readLines encoding each line as the file would hold it, and compare rows flattened to one string
 * by text(). The two tests with very many rounds call onSession and onRound directly, in the order
 * the parser would: the session first, then its rounds. Each test, or each case of a table, starts
 * from a fresh DayStatistics.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/day_figures.h"
#include "platform/cp1251.h"

namespace {

using history::CalendarDay;
using history::DayStatistics;
using storage::DelayMode;

// The history as the game writes it: code page 1251, CR LF.
void readLines(DayStatistics& days, const std::vector<std::string>& lines, std::uint64_t* skipped = nullptr)
{
    // The parser reports into days while it is being fed, and finish() closes the input before the
    // skipped lines are read off.
    history::HistoryParser parser(days);
    for (const std::string& line : lines)
        parser.feed(platform::utf8ToCp1251(line) + "\r\n");
    parser.finish();
    if (skipped)
        *skipped = parser.skippedLines();
}

std::string text(const history::DayRow& row)
{
    // The text is player, day, mode, rounds and wins, then the median and the best time if there
    // are any. A day without a win therefore ends after its zero, as in "Аня 2024-03-10 fixed 1
    // 0".
    std::string out = row.player + ' ' + row.day.isoText() + (row.mode == DelayMode::Random ? " random " : " fixed ")
                      + std::to_string(row.rounds) + ' ' + std::to_string(row.wins);
    if (row.medianMs) {
        char median[32];
        // %g drops trailing zeros, so a median of 275.0 reads 275 in the expected rows.
        std::snprintf(median, sizeof median, " %g", *row.medianMs);
        out += median;
    }
    if (row.bestMs)
        out += ' ' + std::to_string(*row.bestMs);
    return out + (row.approximate ? " approximate" : "");
}

std::vector<std::string> texts(const std::vector<history::DayRow>& rows)
{
    std::vector<std::string> out;
    for (const history::DayRow& row : rows)
        out.push_back(text(row));
    return out;
}

// The three leading spaces and the single space after the exclamation mark belong to the format,
// as the parser matches these lines exactly.
const std::string Win = "   Победа! ";
const std::string Loss = "   Поражение! ";
const std::string Ms = " миллисекунд!";
const std::string Random = "   Задержка случайная: от 3000 до 6000 миллисекунд";

std::string win(int ms) { return Win + std::to_string(ms) + Ms; }
// The time is a string here so that a case can pass a minus, as "-30" does for a press before the
// red.
std::string loss(const std::string& ms) { return Loss + ms + Ms; }
std::string drawn(int ms) { return "   Перекраска через " + std::to_string(ms) + " миллисекунд"; }

// unplaced counts rounds that belong to no day, and skipped counts lines the parser could not
// read. Both are zero unless a case says otherwise.
struct GroupingCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> rows;
    std::uint64_t unplaced = 0;
    std::uint64_t skipped = 0;
};

TEST(DayStatistics, RoundsGroupByTheDayTheirSessionStarted)
{
    // Losses count as rounds but stay out of the median and the best. Two sessions on one day
    // merge: 300, 310, 200 and 250 have a median of (250 + 300) / 2 = 275. In the case with both
    // modes the second name line ends the random delay, so the win of 300 after it lands in the
    // fixed row.
    const std::vector<GroupingCase> cases = {
        {"a month's gap",
         {"Аня :> 15.01.2024 10:00:00", win(300), "Аня :> 16.02.2024 10:00:00", win(200), loss("900")},
         {"Аня 2024-01-15 fixed 1 1 300 300", "Аня 2024-02-16 fixed 2 1 200 200"}},
        {"two sessions a day",
         {"Аня :> 15.01.2024 09:00:00", win(300), win(310), "Аня :> 15.01.2024 20:00:00", win(200), win(250)},
         {"Аня 2024-01-15 fixed 4 4 275 200"}},
        {"a session across midnight counts by its start",
         {"Аня :> 15.01.2024 23:59:59", win(300), win(320), loss("800")},
         {"Аня 2024-01-15 fixed 3 2 310 300"}},
        {"29 February of a leap year, and of a year that has none",
         {"Аня :> 29.02.2024 12:00:00", win(280), "Борис :> 29.02.2023 12:00:00", win(290)},
         {"Аня 2024-02-29 fixed 2 2 285 280"},
         0,
         1},
        {"a year change",
         {"Аня :> 31.12.2024 23:00:00", win(300), "Аня :> 01.01.2025 00:00:01", win(250)},
         {"Аня 2024-12-31 fixed 1 1 300 300", "Аня 2025-01-01 fixed 1 1 250 250"}},
        // The reader skips and counts the line; its rounds stay with the
        // session before it, as in every other figure.
        {"a bad date",
         {"Аня :> 10.03.2024 12:00:00", win(300), "Борис :> 32.03.2024 12:00:00", win(200),
          "Борис :> 10.03.2024 25:00:00", win(210)},
         {"Аня 2024-03-10 fixed 3 3 210 200"},
         0,
         2},
        {"rounds before any name have no day",
         {win(100), "Аня :> 10.03.2024 12:00:00", win(300)},
         {"Аня 2024-03-10 fixed 1 1 300 300"},
         1},
        {"both modes in a day, each its own row, the fixed first",
         {"Аня :> 10.03.2024 12:00:00", Random, drawn(3500), win(240), drawn(4000), loss("-30"), drawn(3100),
          loss("50"), "Аня :> 10.03.2024 13:00:00", win(300), loss("200")},
         {"Аня 2024-03-10 fixed 2 1 300 300", "Аня 2024-03-10 random 3 1 240 240"}},
        {"a day without a win", {"Аня :> 10.03.2024 12:00:00", loss("900")}, {"Аня 2024-03-10 fixed 1 0"}},
    };
    for (const GroupingCase& c : cases) {
        SCOPED_TRACE(c.name);
        DayStatistics days;
        std::uint64_t skipped = 0;
        readLines(days, c.lines, &skipped);
        EXPECT_EQ(texts(days.rows()), c.rows);
        EXPECT_EQ(days.unplacedRounds(), c.unplaced);
        EXPECT_EQ(skipped, c.skipped);
    }
}

TEST(DayStatistics, PlayersInTheOrderOfTheirFirstRoundEachDaysInOrder)
{
    DayStatistics days;
    // Вера has a session but no round, so she is not among the players. Борис keeps index 0 from
    // his first round, although his earlier day, 1 March, comes later in the text.
    readLines(days, {"Борис :> 20.03.2024 12:00:00", win(200), "Аня :> 19.03.2024 12:00:00", win(300),
                     "Борис :> 01.03.2024 12:00:00", win(250), "Вера :> 21.03.2024 12:00:00"});
    ASSERT_EQ(days.players(), (std::vector<std::string>{"Борис", "Аня"}));
    EXPECT_EQ(texts(days.rows(0)),
              (std::vector<std::string>{"Борис 2024-03-01 fixed 1 1 250 250", "Борис 2024-03-20 fixed 1 1 200 200"}));
    EXPECT_EQ(texts(days.rows(1)), (std::vector<std::string>{"Аня 2024-03-19 fixed 1 1 300 300"}));
}

TEST(DayStatistics, ProgressTakesTheFirstDayOfTheBestAndComparesTheLastWeek)
{
    DayStatistics days;
    // The fixed rounds fall on four days. 200 is reached on 24 January and again on the 26th, and
    // the earlier day must be kept as the best.
    readLines(days, {"Аня :> 01.01.2025 12:00:00", win(300), win(260), "Аня :> 20.01.2025 12:00:00", win(240), win(280),
                     "Аня :> 24.01.2025 12:00:00", win(240), win(200), win(220), "Аня :> 26.01.2025 12:00:00", win(200),
                     Random, drawn(3100), win(190)});
    const CalendarDay today{2025, 1, 26};
    const history::ModeProgress fixed = days.progress(0, DelayMode::Fixed, today);
    EXPECT_EQ(fixed.days, 4u);
    EXPECT_EQ(fixed.rounds, 8u);
    EXPECT_EQ(fixed.bestMs, 200);
    EXPECT_EQ(fixed.bestDay, (CalendarDay{2025, 1, 24}));
    // The last week is 20 to 26 January: 240 280 240 200 220 200; before it 300 260.
    EXPECT_EQ(fixed.lastWeekWins, 6u);
    // Sorted, the week's wins are 200 200 220 240 240 280, so the median is (220 + 240) / 2 = 230.
    // Against 280 before it the change is -50, and a negative change means faster.
    EXPECT_EQ(fixed.lastWeekMedianMs, 230.0);
    EXPECT_EQ(fixed.earlierWins, 2u);
    EXPECT_EQ(fixed.earlierMedianMs, 280.0);
    EXPECT_EQ(fixed.changeMs(), -50.0);

    // A day later 20 January has left the week.
    const history::ModeProgress later = days.progress(0, DelayMode::Fixed, {2025, 1, 27});
    EXPECT_EQ(later.lastWeekMedianMs, 210.0);
    EXPECT_EQ(later.earlierMedianMs, 270.0);

    const history::ModeProgress random = days.progress(0, DelayMode::Random, today);
    EXPECT_EQ(random.days, 1u);
    EXPECT_EQ(random.bestMs, 190);
    EXPECT_EQ(random.lastWeekMedianMs, 190.0);
    // The random wins all lie in the last week. With nothing earlier to compare, both the earlier
    // median and the change are absent, not zero.
    EXPECT_FALSE(random.earlierMedianMs);
    EXPECT_FALSE(random.changeMs());
}

TEST(DayStatistics, PastTheBoundsTimesJoinTheNearerEndAndDaysGoUnplaced)
{
    // Room for the counts of 100 to 200 ms, and two days.
    DayStatistics days(101, 2);
    // The order of the wins matters: 100 and then 200 take up the whole room of 101 counts, so 300
    // and 50 find none left.
    readLines(days, {"Аня :> 01.01.2025 12:00:00", win(100), win(200), win(300), win(50), win(150),
                     "Аня :> 02.01.2025 12:00:00", win(500), win(400), "Аня :> 03.01.2025 12:00:00", win(100)});
    const std::vector<history::DayRow> rows = days.rows();
    ASSERT_EQ(rows.size(), 2u);
    // 300 counted as 200 and 50 as 100: 100 100 150 200 200; the best stays exact.
    EXPECT_EQ(text(rows[0]), "Аня 2025-01-01 fixed 5 5 150 50 approximate");
    // A day has one count at least; 400 then joins 500.
    EXPECT_EQ(text(rows[1]), "Аня 2025-01-02 fixed 2 2 500 400 approximate");
    // The third day is past the limit of two, so its single win is counted as unplaced and gets no
    // row.
    EXPECT_EQ(days.unplacedRounds(), 1u);
    // 101 counts for the first day and one for the second: a new day gets its one count even when
    // the room is used up.
    EXPECT_EQ(days.cells(), 102u);
}

TEST(DayStatistics, ADaySpansAtMostFourSeconds)
{
    DayStatistics days;
    readLines(days, {"Аня :> 01.01.2025 12:00:00", win(5000), win(1000), win(904), win(903), win(5095), win(5096)});
    // 1000 makes room down to 968, 32 ms beyond it; 904 and 903 would pass
    // the span, and join 968, as 5095 and 5096 join 5000:
    // 968 968 1000 5000 5000 5000.
    EXPECT_EQ(texts(days.rows()), (std::vector<std::string>{"Аня 2025-01-01 fixed 6 6 3000 903 approximate"}));
    // The day holds one count per millisecond from 968 to 5000, both ends included, which is 4033.
    // The best time is kept apart from these counts, so it still reads 903.
    EXPECT_EQ(days.cells(), 5001u - 968u);
}

TEST(DayStatistics, ATimeCountedMoreThanSixtyFiveThousandTimesStaysExact)
{
    DayStatistics days;
    history::HistorySession session;
    session.player = "Аня";
    session.started = history::HistoryDateTime{2025, 1, 1, 12, 0, 0};
    days.onSession(session);
    // The round keeps its default result and mode. The expected row shows that these count as a
    // win with the fixed delay.
    history::HistoryRound round;
    // Both counts exceed 65535, the most a 16-bit counter holds. Of 140001 wins the middle one is
    // the 70001st, and since 250 fills the first 70000 places, the median is 260. A counter that
    // wrapped or stopped would move it.
    for (const auto& [ms, count] : {std::pair(250, 70000), std::pair(260, 70001)})
        for (int i = 0; i < count; ++i) {
            round.reactionMs = ms;
            days.onRound(session, std::nullopt, round);
        }
    EXPECT_EQ(texts(days.rows()), (std::vector<std::string>{"Аня 2025-01-01 fixed 140001 140001 260 250"}));
    const history::ModeProgress progress = days.progress(0, DelayMode::Fixed, {2025, 1, 1});
    EXPECT_EQ(progress.lastWeekWins, 140001u);
    EXPECT_EQ(progress.lastWeekMedianMs, 260.0);
}

TEST(DayStatistics, TenMillionRoundsOverFiveYearsKeepFewCells)
{
    // Wins as a game writes them: within a 500 ms limit, many a day.
    DayStatistics days;
    history::HistorySession session;
    session.player = "Аня";
    history::HistoryRound round;
    // A fixed seed gives the same times on every run, and the unsigned arithmetic wraps by
    // definition.
    std::uint32_t state = 12345;
    const std::int32_t first = CalendarDay{2020, 1, 1}.number();
    constexpr int Days = 5 * 365;
    for (int day = 0; day < Days; ++day) {
        const CalendarDay date = CalendarDay::fromNumber(first + day);
        session.started = history::HistoryDateTime{date.year, date.month, date.day, 12, 0, 0};
        days.onSession(session);
        // 10000000 / 1825 is 5479 in whole numbers, so the run holds slightly fewer than ten
        // million rounds.
        for (int i = 0; i < 10000000 / Days; ++i) {
            state = state * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short periods, so they are shifted out
            // before the remainder. The times run from 100 to 499.
            round.reactionMs = 100 + static_cast<std::int32_t>((state >> 8) % 400);
            days.onRound(session, std::nullopt, round);
        }
    }
    EXPECT_EQ(days.rows().size(), static_cast<std::size_t>(Days));
    // 400 counts a day, and the room made beyond a new time.
    EXPECT_LE(days.cells(), static_cast<std::size_t>(Days) * (400 + 2 * 64));
    // 1825 days of at most 528 counts make 963600, which at four bytes each is 3854400 bytes and
    // so under 4 MiB.
    EXPECT_LT(days.cells() * sizeof(std::uint32_t), 4u << 20);
    EXPECT_EQ(days.unplacedRounds(), 0u);
}

}  // namespace
