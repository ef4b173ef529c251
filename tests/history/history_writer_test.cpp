/*
 * Tests that drive the history writer and then compare what is in the file, mostly byte for byte
 * in code page 1251 and otherwise as UTF-8 text. Most of them build short-lived writers on one
 * path in the fixture's folder, with a clock the test sets by hand and a time zone pinned by a
 * guard, so the expected dates are fixed. One test passes the written file to the reader, whose
 * callbacks a recorder turns into strings. The last test works without the fixture: it appends
 * from timers in a running event loop while the file is locked, and needs the writer's wait before
 * it reads the result.
 */
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "history/history_reader.h"
#include "history/history_writer.h"
#include "platform/cp1251.h"
#include "platform/files.h"
#include "storage/game_parameters.h"
#include "support/storage_fixture.h"

namespace {

using namespace std::chrono;
using storage_test::FolderTest;

// The process's time zone for the life of the guard.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone)
    {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer hold it once the variable is changed.
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZoneGuard()
    {
        // A variable that was unset is removed again rather than set to an empty string: on POSIX
        // systems an empty TZ usually means UTC, while an unset one means the system's own zone.
        // The tzset call then makes the C library take up the restored value.
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would restore the zone a second time, at the end of its own life.
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    // Empty when TZ was not set at all, which differs from being set to an empty string.
    std::optional<std::string> m_old;
};

// 1 February 2024, 09:00:00 UTC.
const history::WallTime Feb1st2024At9Utc = sys_days{2024y / February / 1} + 9h;

class HistoryWriterTest : public FolderTest {
protected:
    std::string historyPath() const { return pathOf("История.txt"); }
    // The clock passed in captures the fixture and reads wallClock when it is called, so a test
    // can move the time after the writer is made. The writer must not outlive the fixture.
    history::HistoryWriter makeWriter() const
    {
        return history::HistoryWriter(historyPath(), [this] { return wallClock; });
    }

    // The file's last line, as UTF-8.
    std::string lastLine() const
    {
        // A file that can't be read counts as empty text, so the result is an empty line and the
        // comparison fails instead of the test crashing.
        std::string text = platform::cp1251ToUtf8(bytesOf("История.txt").value_or(""));
        if (text.size() >= 2 && text.ends_with("\r\n"))
            text.resize(text.size() - 2);
        // The closing line break is already cut off, so the last one left stands before the wanted
        // line: "a\r\nb\r\n" becomes "a\r\nb", the break is found at 1 and the text from 3 is "b".
        // Without a break the whole text is the line.
        return text.substr(text.rfind("\r\n") == std::string::npos ? 0 : text.rfind("\r\n") + 2);
    }

    history::WallTime wallClock = Feb1st2024At9Utc;
};

TEST_F(HistoryWriterTest, TheFileIsCreatedEmptyOnlyWhenNoEntryHasItsName)
{
    makeWriter().createFileIfMissing();
    EXPECT_EQ(makeWriter().path(), folder + "/История.txt");
    EXPECT_EQ(bytesOf("История.txt"), "");

    // Old content in a read-only file shows that an existing history is neither emptied nor added
    // to.
    writeFile("История.txt", "old\r\n");
    ::chmod(pathOf("История.txt").c_str(), 0444);
    makeWriter().createFileIfMissing();
    EXPECT_EQ(bytesOf("История.txt"), "old\r\n");

    // Whatever else has the name is left as it is too.
    ::unlink(pathOf("История.txt").c_str());
    ::symlink("elsewhere", pathOf("История.txt").c_str());
    // The link points at nothing. An open that creates files and follows links would make
    // "elsewhere", which the last check rules out.
    makeWriter().createFileIfMissing();
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and fail, as its target does not exist.
    ASSERT_EQ(::lstat(pathOf("История.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(platform::entryExists(pathOf("elsewhere")));
}

TEST_F(HistoryWriterTest, EveryLineKindAsCodePageBytes)
{
    // POSIX zone strings count the offset westwards, so -1:15 is 1 hour 15 minutes ahead of UTC
    // and 09:00:07 is written as 10:15:07. The quarter hour shows that the minutes of the offset
    // count too.
    const TimeZoneGuard zone("<+0115>-1:15");
    makeWriter().createFileIfMissing();
    wallClock = sys_days{2024y / February / 1} + 9h + 7s + 400ms;
    makeWriter().appendName("Игрок");
    makeWriter().appendResult(history::RoundResult::Win, 287);
    makeWriter().appendResult(history::RoundResult::Loss, 512);
    makeWriter().appendSettings(storage::GameParameters{800, 600, 5000, 300});
    wallClock = sys_days{2024y / February / 1} + 9h + 1min;
    // The length is given because a plain literal would end at the NUL: 8 bytes for the name, 2
    // for the line break, 12 for the second word, then the exclamation mark, the NUL and the x
    // make 25. The carriage return, line feed and NUL are each expected as a space, so a name
    // can't start a line of its own that would pass for a result.
    makeWriter().appendName(std::string("Вася\r\nПобеда!\0x", 25));
    EXPECT_EQ(bytesOf("История.txt"),
              "\xC8\xE3\xF0\xEE\xEA :> 01.02.2024 10:15:07\r\n"
              "   \xCF\xEE\xE1\xE5\xE4\xE0! 287 \xEC\xE8\xEB\xEB\xE8\xF1\xE5\xEA\xF3\xED\xE4!\r\n"
              "   \xCF\xEE\xF0\xE0\xE6\xE5\xED\xE8\xE5! 512 \xEC\xE8\xEB\xEB\xE8\xF1\xE5\xEA\xF3\xED\xE4!\r\n"
              "   \xCF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB: dlinax = 800; dlinay = 600; tim = 5000; ms = 300\r\n"
              "\xC2\xE0\xF1\xFF  \xCF\xEE\xE1\xE5\xE4\xE0! x :> 01.02.2024 10:16:00\r\n");
}

TEST_F(HistoryWriterTest, TheDelayModesLinesAsCodePageBytes)
{
    using history::DecidedRound;
    using history::RoundResult;
    using storage::DelayMode;
    // Builds a round from the values that vary between the rows; the reaction limit stays at 350,
    // so the row with 351 is one past it. The delay is 64 bits wide because a drawn one can be
    // greater than a 32-bit integer holds.
    const auto round = [](RoundResult result, std::int32_t ms, bool early, DelayMode mode, std::int64_t delayMs) {
        DecidedRound decided;
        decided.result = result;
        decided.reactionMs = ms;
        decided.early = early;
        decided.reactionLimitMs = 350;
        decided.delayMode = mode;
        decided.delayMs = delayMs;
        return decided;
    };
    const std::string ms = " \xEC\xE8\xEB\xEB\xE8\xF1\xE5\xEA\xF3\xED\xE4";  // " миллисекунд"
    const std::string win = "   \xCF\xEE\xE1\xE5\xE4\xE0! ";                 // "   Победа! "
    const std::string loss = "   \xCF\xEE\xF0\xE0\xE6\xE5\xED\xE8\xE5! ";    // "   Поражение! "
    const std::string drawn =
        "   \xCF\xE5\xF0\xE5\xEA\xF0\xE0\xF1\xEA\xE0 \xF7\xE5\xF0\xE5\xE7 ";  // "   Перекраска через "
    // A fixed delay gives the result line alone, and an early loss there has no sign. A random
    // delay gives two lines, the drawn delay and then the result, with a minus before an early
    // loss. Since 0 has no negative to show, an early loss of 0 ms is written as -1, which keeps
    // it distinct from a loss that was not early.
    const struct {
        const char* row;
        DecidedRound round;
        std::string bytes;
    } cases[] = {
        {"fixed: a win as always", round(RoundResult::Win, 287, false, DelayMode::Fixed, 7000),
         win + "287" + ms + "!\r\n"},
        {"fixed: an early loss keeps no sign, as always", round(RoundResult::Loss, 2500, true, DelayMode::Fixed, 7000),
         loss + "2500" + ms + "!\r\n"},
        {"random: the drawn delay before a win", round(RoundResult::Win, 231, false, DelayMode::Random, 4821),
         drawn + "4821" + ms + "\r\n" + win + "231" + ms + "!\r\n"},
        {"random: an early loss with its minus sign", round(RoundResult::Loss, 523, true, DelayMode::Random, 3000),
         drawn + "3000" + ms + "\r\n" + loss + "-523" + ms + "!\r\n"},
        {"random: an early loss is early by 1 at least, never -0",
         round(RoundResult::Loss, 0, true, DelayMode::Random, 3000),
         drawn + "3000" + ms + "\r\n" + loss + "-1" + ms + "!\r\n"},
        {"random: a delay of 0 drawn", round(RoundResult::Win, 200, false, DelayMode::Random, 0),
         drawn + "0" + ms + "\r\n" + win + "200" + ms + "!\r\n"},
        {"random: a false start with its positive time", round(RoundResult::Loss, 99, false, DelayMode::Random, 6000),
         drawn + "6000" + ms + "\r\n" + loss + "99" + ms + "!\r\n"},
        {"random: too slow", round(RoundResult::Loss, 351, false, DelayMode::Random, 5999),
         drawn + "5999" + ms + "\r\n" + loss + "351" + ms + "!\r\n"},
        {"random: a drawn delay beyond 32 bits", round(RoundResult::Win, 100, false, DelayMode::Random, 4294967294),
         drawn + "4294967294" + ms + "\r\n" + win + "100" + ms + "!\r\n"},
    };
    // The file is removed before each row, so the bytes compared are that row's alone, and the
    // append has to create the file itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ::unlink(historyPath().c_str());
        makeWriter().appendRound(c.round);
        EXPECT_EQ(bytesOf("История.txt"), c.bytes);
    }

    ::unlink(historyPath().c_str());
    // A random delay is written as a range from the value to twice the value: 3000 gives 3000 to
    // 6000. For 2147483647 the upper end is 4294967294, which would overflow if it were doubled in
    // 32 bits.
    makeWriter().appendDelayMode(DelayMode::Random, 3000);
    makeWriter().appendDelayMode(DelayMode::Fixed, 7000);
    makeWriter().appendDelayMode(DelayMode::Random, 2147483647);
    // A hand-edited delay below 0 plays as 0, and is written so.
    makeWriter().appendDelayMode(DelayMode::Random, -5);
    // The lowest 32-bit integer is spelled as a subtraction because 2147483648 alone does not fit
    // an int.
    makeWriter().appendDelayMode(DelayMode::Fixed, -2147483647 - 1);
    EXPECT_EQ(
        bytesOf("История.txt"),
        // "   Задержка случайная: от 3000 до 6000 миллисекунд"
        "   \xC7\xE0\xE4\xE5\xF0\xE6\xEA\xE0 \xF1\xEB\xF3\xF7\xE0\xE9\xED\xE0\xFF: \xEE\xF2 3000 \xE4\xEE 6000" + ms
            + "\r\n"
              // "   Задержка постоянная: 7000 миллисекунд"
              "   \xC7\xE0\xE4\xE5\xF0\xE6\xEA\xE0 \xEF\xEE\xF1\xF2\xEE\xFF\xED\xED\xE0\xFF: 7000"
            + ms + "\r\n"
            + "   \xC7\xE0\xE4\xE5\xF0\xE6\xEA\xE0 \xF1\xEB\xF3\xF7\xE0\xE9\xED\xE0\xFF: \xEE\xF2 2147483647 "
              "\xE4\xEE 4294967294"
            + ms + "\r\n"
            + "   \xC7\xE0\xE4\xE5\xF0\xE6\xEA\xE0 \xF1\xEB\xF3\xF7\xE0\xE9\xED\xE0\xFF: \xEE\xF2 0 \xE4\xEE 0" + ms
            + "\r\n" + "   \xC7\xE0\xE4\xE5\xF0\xE6\xEA\xE0 \xEF\xEE\xF1\xF2\xEE\xFF\xED\xED\xE0\xFF: 0" + ms + "\r\n");
}

// Another copy appending at every chance, between an open and its hold:
// its lines may come before a random round, never inside it.
TEST_F(HistoryWriterTest, ARandomRoundsTwoLinesGoInOneAppend)
{
    history::DecidedRound round;
    round.result = history::RoundResult::Win;
    round.reactionMs = 231;
    round.reactionLimitMs = 350;
    round.delayMode = storage::DelayMode::Random;
    round.delayMs = 4821;
    makeWriter().appendName("Аня");
    const std::string other = platform::utf8ToCp1251("   Победа! 300 миллисекунд!\r\n");
    {
        // The hook opens the file on its own and appends one whole line each time it runs. If the
        // delay and the result were written under separate holds, its line would turn up between
        // them.
        const platform::ScopedBeforeHold anotherCopy([&other](const std::string& path) {
            std::FILE* file = std::fopen(path.c_str(), "ab");
            ASSERT_NE(file, nullptr);
            std::fwrite(other.data(), 1, other.size(), file);
            std::fclose(file);
        });
        // The hook's scope covers just the two rounds: the name line is already written, and the
        // file is read back after the hook is gone.
        makeWriter().appendRound(round);
        // The same round is used again as an early loss, so its 231 ms is now expected as -231.
        round.result = history::RoundResult::Loss;
        round.early = true;
        makeWriter().appendRound(round);
    }
    // One line from the other copy stands before each pair, and none between a delay and its
    // result.
    EXPECT_EQ(platform::cp1251ToUtf8(bytesOf("История.txt").value_or("")), "Аня :> 01.02.2024 09:00:00\r\n"
                                                                           "   Победа! 300 миллисекунд!\r\n"
                                                                           "   Перекраска через 4821 миллисекунд\r\n"
                                                                           "   Победа! 231 миллисекунд!\r\n"
                                                                           "   Победа! 300 миллисекунд!\r\n"
                                                                           "   Перекраска через 4821 миллисекунд\r\n"
                                                                           "   Поражение! -231 миллисекунд!\r\n");
}

TEST_F(HistoryWriterTest, TheNameLineHoldsTheLocalTimeOfTheMomentItIsWritten)
{
    // The offsets again count westwards: "<-10>10" is ten hours behind UTC, so 09:00 falls on
    // 23:00 of the day before. The two CET rows share one zone string and differ by date, giving
    // two hours ahead in July and one in February. In the last row 400 microseconds before
    // midnight is written as midnight; cutting off the fraction would give 23:59:59 on 1 February.
    const struct {
        const char* what;
        const char* zone;
        history::WallTime moment;
        const char* line;
    } cases[] = {
        {"UTC", "UTC0", Feb1st2024At9Utc, "Игрок :> 01.02.2024 09:00:00"},
        {"three hours east", "<+03>-3", Feb1st2024At9Utc, "Игрок :> 01.02.2024 12:00:00"},
        {"ten hours west, the day before", "<-10>10", Feb1st2024At9Utc, "Игрок :> 31.01.2024 23:00:00"},
        {"summer time", "CET-1CEST,M3.5.0,M10.5.0/3", sys_days{2024y / July / 1} + 9h, "Игрок :> 01.07.2024 11:00:00"},
        {"winter time", "CET-1CEST,M3.5.0,M10.5.0/3", Feb1st2024At9Utc, "Игрок :> 01.02.2024 10:00:00"},
        {"the last half millisecond of a day", "UTC0", sys_days{2024y / February / 2} - 400us,
         "Игрок :> 02.02.2024 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each row, so the zone is put back before the next one is set.
        const TimeZoneGuard zone(c.zone);
        wallClock = c.moment;
        makeWriter().appendName("Игрок");
        // The rows add to one file, so just its last line is compared.
        EXPECT_EQ(lastLine(), c.line);
    }
}

TEST_F(HistoryWriterTest, TheClockIsReadAtEachNameLineNotWhenTheWriterIsMade)
{
    const TimeZoneGuard zone("UTC0");
    // One writer is kept for the whole test. A time stored when it was made would give 09:00:00 in
    // both lines, not 09:01:01 and the same time a day later.
    const history::HistoryWriter writer = makeWriter();
    wallClock += 61s;
    writer.appendName("Вася");
    EXPECT_EQ(lastLine(), "Вася :> 01.02.2024 09:01:01");
    wallClock += 24h;
    writer.appendName("Вася");
    EXPECT_EQ(lastLine(), "Вася :> 02.02.2024 09:01:01");
}

TEST_F(HistoryWriterTest, AWriterWithoutAPathWritesNothing)
{
    // An empty path turns creating and appending into calls that do nothing, so callers need no
    // check of their own; the folder must stay empty.
    const history::HistoryWriter writer("");
    writer.createFileIfMissing();
    writer.appendName("Игрок");
    writer.appendResult(history::RoundResult::Win, 287);
    writer.appendSettings(storage::DefaultParameters);
    EXPECT_TRUE(entryNames().empty());
}

// The round trip: what the writer puts in the file, the reader takes back
// as what it was given.
class Recorder : public history::HistoryVisitor {
public:
    // All callbacks add to one list, so a single comparison checks their order across kinds as
    // well as their values.
    std::vector<std::string> events;
    void onSession(const history::HistorySession& s) override
    {
        // A session without a start time is recorded with a dash.
        events.push_back("session " + s.player + " " + (s.started ? s.started->isoText() : "-"));
    }
    void onSettings(const history::HistorySettings& s) override
    {
        events.push_back("settings " + std::to_string(s.fieldWidth) + " " + std::to_string(s.fieldHeight) + " "
                         + std::to_string(s.recolorDelayMs) + " " + std::to_string(s.reactionLimitMs));
    }
    // The settings passed along with a round are ignored here; the player's name is recorded to
    // show which session the reader put the round in.
    void onRound(const history::HistorySession& s, const std::optional<history::HistorySettings>&,
                 const history::HistoryRound& r) override
    {
        events.push_back(std::string(r.result == history::RoundResult::Win ? "win " : "loss ")
                         + std::to_string(r.reactionMs) + " by " + s.player);
    }
};

TEST_F(HistoryWriterTest, EveryLineKindWrittenIsReadBack)
{
    const TimeZoneGuard zone("<+03>-3");
    const history::HistoryWriter writer = makeWriter();
    writer.createFileIfMissing();
    // The letter Ё lies outside the unbroken run of Cyrillic letters in code page 1251, so a
    // conversion that merely shifts a range would lose it.
    writer.appendName("Пётр Ёлкин");
    writer.appendResult(history::RoundResult::Win, 100);
    writer.appendResult(history::RoundResult::Loss, 523);
    writer.appendSettings(storage::GameParameters{1200, 400, 20000, 100});
    // With the zone three hours ahead this becomes 23:59:59 on the same day. It is also earlier
    // than the first session, so the sessions must come back in file order, not sorted by time.
    wallClock = sys_days{2023y / December / 31} + 20h + 59min + 59s;
    writer.appendName("Игрок");
    writer.appendResult(history::RoundResult::Win, 0);
    // The largest 32-bit value, next to the 0 above, checks both ends of the range for a reaction
    // time.
    writer.appendResult(history::RoundResult::Loss, 2147483647);
    writer.appendSettings(storage::GameParameters{0, 2147483647, 7, 350});

    Recorder recorder;
    const history::HistoryReadStatus status = history::readHistoryFile(historyPath(), recorder);
    ASSERT_TRUE(status.ok()) << status.message(historyPath());
    // Two sessions of four lines each; a line the reader did not understand would show up as
    // skipped.
    EXPECT_EQ(status.lines, 8u);
    EXPECT_EQ(status.skippedLines, 0u);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "session Пётр Ёлкин 2024-02-01T12:00:00",
                                   "win 100 by Пётр Ёлкин",
                                   "loss 523 by Пётр Ёлкин",
                                   "settings 1200 400 20000 100",
                                   "session Игрок 2023-12-31T23:59:59",
                                   "win 0 by Игрок",
                                   "loss 2147483647 by Игрок",
                                   "settings 0 2147483647 7 350",
                               }));
}

// Without the fixture: the retries here pause for real, as in the game.
TEST(HistoryWriterHeldTest, TheWindowGoesOnWhileAnotherCopyHoldsTheHistory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("История.txt")).toStdString();
    const std::string old = "old\r\n";
    // The stream is a temporary, so the text is flushed and the file closed before the lock is
    // taken on the next lines.
    std::ofstream(path, std::ios::binary) << old;
    const history::HistoryWriter writer(path);
    // Another copy's save holds the file for two seconds.
    std::optional<storage_test::Holder> otherCopy(std::in_place, path, LOCK_EX);

    // The ticker stands in for the window: while the event loop is free it fires about every 50
    // ms, and a call that blocks the thread shows up as a long gap between two ticks.
    QTimer ticker;
    ticker.setInterval(50);
    int ticks = 0;
    steady_clock::time_point lastTick = steady_clock::now();
    steady_clock::duration longestGap{};
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const steady_clock::time_point now = steady_clock::now();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        ++ticks;
    });
    ticker.start();
    // Two appends in a row, then one at 1000 ms, all fall while the lock is held, so they have to
    // wait without blocking this thread. The lock goes at 2000 ms. The append at 2100 ms finds the
    // file free but must still come after the three before it.
    QTimer::singleShot(100, &ticker, [&] {
        writer.appendResult(history::RoundResult::Loss, 1);
        writer.appendResult(history::RoundResult::Loss, 2);
    });
    QTimer::singleShot(1000, &ticker, [&] { writer.appendResult(history::RoundResult::Loss, 3); });
    QTimer::singleShot(2000, &ticker, [&] { otherCopy.reset(); });
    QTimer::singleShot(2100, &ticker, [&] { writer.appendResult(history::RoundResult::Loss, 4); });
    QEventLoop loop;
    QTimer::singleShot(2500, &loop, &QEventLoop::quit);
    loop.exec();
    // Lines may still be pending when the loop ends, so the file is read only after this wait.
    writer.waitUntilWritten();

    // About 50 ticks fit into 2500 ms, so 20 leaves room for a slow machine. An append that waited
    // for the lock from 100 ms on would leave a gap of about 1900 ms, well over the limit of 1000.
    EXPECT_GE(ticks, 20) << "the timer stopped firing";
    EXPECT_LT(duration_cast<milliseconds>(longestGap).count(), 1000) << "the window waited for the hold";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The old content must still come first, followed by the four lines in the order of the calls,
    // with none lost or written twice by a retry.
    EXPECT_EQ(platform::cp1251ToUtf8(bytes), old
                                                 + "   Поражение! 1 миллисекунд!\r\n"
                                                   "   Поражение! 2 миллисекунд!\r\n"
                                                   "   Поражение! 3 миллисекунд!\r\n"
                                                   "   Поражение! 4 миллисекунд!\r\n")
        << "every line, in its order";
}

}  // namespace
