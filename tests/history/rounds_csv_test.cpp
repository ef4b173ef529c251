/*
 * Checks the CSV export of a history, from the quoting of one field to the replacing of a file on
 * disk. History text goes through the parser into RoundsCsvWriter, which hands finished blocks to
 * a callback, and finish() sends out the rest and tells whether all writes succeeded. The save
 * tests instead pass their own reading function to saveRoundsCsv, so they decide when a reading
 * fails or hangs. They then look at the file at the target path, which must be either the old one
 * or a complete new one.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "history/history_reader.h"
#include "history/rounds_csv.h"
#include "platform/cp1251.h"

namespace {

TEST(RoundsCsv, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    // A comma, a semicolon, a double quote, a CR or an LF makes a field quoted, and quotes inside
    // are doubled, so a lone quote becomes four. Spaces and apostrophes alone do not call for
    // quoting.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"Вася", "Вася"},
        {"Вася, Петя", "\"Вася, Петя\""},
        {"Вася \"Быстрый\"", "\"Вася \"\"Быстрый\"\"\""},
        {"\"", "\"\"\"\""},
        {"a\nb", "\"a\nb\""},
        {"a\rb", "\"a\rb\""},
        {"a;b 'c'", "\"a;b 'c'\""},
        {"a 'b'", "a 'b'"},
    };
    for (const auto& [text, field] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(history::csvField(text), field);
    }
}

// A spreadsheet may split a line at ; as well as at , and takes a cell
// starting with =, +, -, @, a tab or a CR for a formula.
TEST(RoundsCsv, NamesAreQuotedWithEveryCellAFormulaCouldStartGuarded)
{
    // Names are quoted even when empty. The apostrophe goes before a formula sign at the start of
    // the name or after a comma or semicolon, with spaces in between allowed: "a; =1" becomes "a;
    // '=1". A sign in the middle, as in "Вася=1", stays as it is. A tab is written out as \x09 and
    // so needs no apostrophe, and a backslash is doubled to keep it apart from such escapes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"=1+1", "\"'=1+1\""},
        {"+7", "\"'+7\""},
        {"-Вася-", "\"'-Вася-\""},
        {"@home", "\"'@home\""},
        {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"x;=1+2;", "\"x;'=1+2;\""},
        {"a,-1;+2,@3", "\"a,'-1;'+2,'@3\""},
        {"a; =1", "\"a; '=1\""},
        {"  =1", "\"  '=1\""},
        {"Вася=1", "\"Вася=1\""},
        {"Вася", "\"Вася\""},
        {"", "\"\""},
        // Control characters as the table view shows them, never raw.
        {"\tx", "\"\\x09x\""},
        {"Вася\x1b]0;pwned\x07\x1b[2J", "\"Вася\\e]0;pwned\\x07\\e[2J\""},
        {"a\r\nb\\", "\"a\\x0d\\x0ab\\\\\""},
    };
    for (const auto& [name, field] : cases) {
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_EQ(history::csvNameField(name), field);
    }
}

std::string csvOf(const std::string& historyUtf8, std::vector<std::size_t>* blockSizes = nullptr)
{
    std::string csv;
    // The callback returns whether the block was written; true lets the writer go on.
    history::RoundsCsvWriter writer([&](std::string_view block) {
        if (blockSizes)
            blockSizes->push_back(block.size());
        csv += block;
        return true;
    });
    history::HistoryParser parser(writer);
    parser.feed(platform::utf8ToCp1251(historyUtf8));
    parser.finish();
    // finish() has to come after the parser's own, which may still deliver a last round. EXPECT is
    // used because ASSERT cannot leave a function that returns a value.
    EXPECT_TRUE(writer.finish());
    return csv;
}

TEST(RoundsCsv, OneRecordARoundWithItsSessionAndTheSettingsOnceGiven)
{
    // A history without rounds still gives the header.
    EXPECT_EQ(csvOf(""),
              "session,started,player,result,ms,field_width,field_height,delay_ms,limit_ms,delay_mode,loss_kind\r\n");
    // A round before any heading gets session 0, no start and an empty name. The parameters come
    // after the win at 287, so its cells stay empty, while the next session takes them over. The
    // unknown line gives no record, and the last win counts without its line end. The loss at 523
    // has no known limit, so its kind stays empty.
    EXPECT_EQ(csvOf("   Поражение! 523 миллисекунд!\r\n"
                    "Вася, \"Быстрый\" :> 01.02.2024 10:15:07\r\n"
                    "   Победа! 287 миллисекунд!\r\n"
                    "   Параметры: dlinax = 800; dlinay = 600; tim = 5000; ms = 300\r\n"
                    "мусор\r\n"
                    "=Маша :> 29.02.2024 23:59:59\r\n"
                    "   Победа! 300 миллисекунд!"),
              "session,started,player,result,ms,field_width,field_height,delay_ms,limit_ms,delay_mode,loss_kind\r\n"
              "0,,\"\",loss,523,,,,,fixed,\r\n"
              "1,2024-02-01T10:15:07,\"Вася, \"\"Быстрый\"\"\",win,287,,,,,fixed,\r\n"
              "2,2024-02-29T23:59:59,\"'=Маша\",win,300,800,600,5000,300,fixed,\r\n");
}

// Each round's mode, own delay and loss kind, as worked out by hand for the
// fixture (see reaction_statistics_test.cpp): the fixed rounds take the set
// delay in force, the random ones the drawn delay of the line before them,
// and an early press keeps the minus sign the file gives it.
TEST(RoundsCsv, TheDelayModeTheRoundsOwnDelayAndTheLossKind)
{
    std::string csv;
    history::RoundsCsvWriter writer([&](std::string_view block) {
        csv += block;
        return true;
    });
    ASSERT_TRUE(history::readHistoryFile(TIRZELYA_FIXTURES "/history_delay_modes_cp1251.txt", writer).ok());
    ASSERT_TRUE(writer.finish());
    // A random round without a known drawn delay leaves delay_ms empty and does not fall back to
    // the set 3000, as for the wins at 300 and 150. An empty kind on a loss means undecided: 900
    // in the fixed mode, or 450 in the random mode under a limit of 500. The loss at 500 came
    // before the limit rose from 300, so it is slow.
    EXPECT_EQ(csv,
              "session,started,player,result,ms,field_width,field_height,delay_ms,limit_ms,delay_mode,loss_kind\r\n"
              "1,2025-03-01T10:00:00,\"Аня\",win,200,800,600,3000,300,fixed,\r\n"
              "1,2025-03-01T10:00:00,\"Аня\",loss,250,800,600,3000,300,fixed,early\r\n"
              "1,2025-03-01T10:00:00,\"Аня\",loss,900,800,600,3000,300,fixed,\r\n"
              "1,2025-03-01T10:00:00,\"Аня\",win,250,800,600,4321,300,random,\r\n"
              "1,2025-03-01T10:00:00,\"Аня\",loss,-40,800,600,5000,300,random,early\r\n"
              "1,2025-03-01T10:00:00,\"Аня\",loss,80,800,600,3500,300,random,false_start\r\n"
              "1,2025-03-01T10:00:00,\"Аня\",loss,600,800,600,6000,300,random,slow\r\n"
              "1,2025-03-01T10:00:00,\"Аня\",win,300,800,600,,300,random,\r\n"
              "1,2025-03-01T10:00:00,\"Аня\",win,150,800,600,,300,random,\r\n"
              "2,2025-03-02T11:00:00,\"Борис\",win,220,800,600,3000,300,fixed,\r\n"
              "2,2025-03-02T11:00:00,\"Борис\",win,200,800,600,3100,300,random,\r\n"
              "2,2025-03-02T11:00:00,\"Борис\",loss,500,800,600,5900,300,random,slow\r\n"
              "2,2025-03-02T11:00:00,\"Борис\",loss,450,800,600,4000,500,random,\r\n"
              "2,2025-03-02T11:00:00,\"Борис\",win,500,800,600,4400,500,random,\r\n"
              "2,2025-03-02T11:00:00,\"Борис\",loss,700,800,600,3000,500,fixed,\r\n"
              "2,2025-03-02T11:00:00,\"Борис\",loss,400,800,600,3000,500,fixed,early\r\n");
}

TEST(RoundsCsv, ALongHistoryGoesOutInBlocksAndAFailedWriteStopsTheRest)
{
    std::string history = "Игрок :> 01.02.2024 10:15:07\r\n";
    for (int i = 0; i < 10000; ++i)
        history += "   Победа! " + std::to_string(i) + " миллисекунд!\r\n";
    std::vector<std::size_t> blocks;
    const std::string csv = csvOf(history, &blocks);
    // More than one block shows that the text is sent out along the way and not gathered whole
    // until finish().
    EXPECT_GT(blocks.size(), 1u);
    EXPECT_NE(csv.find("\r\n1,2024-02-01T10:15:07,\"Игрок\",win,0,,,,,fixed,\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\n1,2024-02-01T10:15:07,\"Игрок\",win,9999,,,,,fixed,\r\n"), std::string::npos);
    // The header and 10000 rounds.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 10001);

    int calls = 0;
    history::RoundsCsvWriter failing([&](std::string_view) {
        ++calls;
        return false;
    });
    history::HistoryParser parser(failing);
    // The parser goes on delivering rounds after the failed write. The writer has to remember the
    // failure and drop them, and finish() must not try again, so the callback runs just once.
    parser.feed(platform::utf8ToCp1251(history));
    parser.finish();
    EXPECT_TRUE(failing.failed());
    EXPECT_FALSE(failing.finish());
    EXPECT_EQ(calls, 1);
}

// The file is replaced only when every round went out: a reading that
// fails, or a folder that takes no file, leaves what was there.
TEST(RoundsCsv, ASaveIsAllOrNothing)
{
    QTemporaryDir dir;
    const std::string csv = dir.filePath("rounds.csv").toStdString();
    // The file is opened anew at each call, so a replaced file is seen. Binary mode keeps the CR
    // LF ends as they are.
    const auto contents = [&] {
        std::ifstream in(csv, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The reading function delivers a session and a round before it reports its outcome, so a
    // failed reading has already produced output that must not reach the target. The outcome is
    // captured by value because the inner function outlives this call.
    const auto reading = [](history::HistoryReadStatus::Outcome outcome) {
        return [outcome](const std::string&, history::HistoryVisitor& visitor, const history::HistoryReadOptions&) {
            visitor.onSession({});
            visitor.onRound(
                {}, std::nullopt,
                {history::RoundResult::Win, 250, storage::DelayMode::Fixed, std::nullopt, history::LossKind::None});
            history::HistoryReadStatus status;
            status.result = outcome;
            return status;
        };
    };
    // The temporary stream closes at the end of the statement, so the old text is in the file
    // before the first save.
    std::ofstream(csv, std::ios::binary) << "old";

    const history::CsvSaveResult failedRead =
        history::saveRoundsCsv(csv, "history", reading(history::HistoryReadStatus::Outcome::ReadError), {});
    EXPECT_FALSE(failedRead.ok);
    // The next check reads the value inside, so an empty one must end the test here.
    ASSERT_TRUE(failedRead.readFailure);
    EXPECT_EQ(failedRead.readFailure->result, history::HistoryReadStatus::Outcome::ReadError);
    EXPECT_EQ(contents(), "old");

    const history::CsvSaveResult noFolder =
        history::saveRoundsCsv(dir.filePath("missing/rounds.csv").toStdString(), "history",
                               reading(history::HistoryReadStatus::Outcome::Read), {});
    EXPECT_FALSE(noFolder.ok);
    // The two causes of failure are told apart: an empty readFailure with a writeError means that
    // the reading was not to blame.
    EXPECT_FALSE(noFolder.readFailure);
    EXPECT_FALSE(noFolder.writeError.empty());

    const history::CsvSaveResult saved =
        history::saveRoundsCsv(csv, "history", reading(history::HistoryReadStatus::Outcome::Read), {});
    EXPECT_TRUE(saved.ok);
    // rfind with position 0 looks only at the very start, so this says that the file begins with
    // the header.
    EXPECT_EQ(contents().rfind(history::RoundsCsvHeader, 0), 0u);
    EXPECT_NE(contents().find(",win,250,"), std::string::npos) << contents();
}

// An older file may hold an early press written "-0"; the game writes at
// least "-1" now. No cell says "-0": its kind's column says early.
TEST(RoundsCsv, NoCellSaysMinusZero)
{
    std::string csv;
    history::RoundsCsvWriter writer([&](std::string_view block) {
        csv += block;
        return true;
    });
    history::HistoryParser parser(writer);
    // The first line switches to the random mode, and each later delay belongs to the round after
    // it: 4000, then 5000. No parameters are given, so the field size and the limit stay empty;
    // the minus sign alone is enough to call both losses early.
    parser.feed(platform::utf8ToCp1251("   Задержка случайная: от 3000 до 6000 миллисекунд\r\n"
                                       "   Перекраска через 4000 миллисекунд\r\n"
                                       "   Поражение! -0 миллисекунд!\r\n"
                                       "   Перекраска через 5000 миллисекунд\r\n"
                                       "   Поражение! -1 миллисекунд!\r\n"));
    parser.finish();
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(csv,
              "session,started,player,result,ms,field_width,field_height,delay_ms,limit_ms,delay_mode,loss_kind\r\n"
              "0,,\"\",loss,0,,,4000,,random,early\r\n"
              "0,,\"\",loss,-1,,,5000,,random,early\r\n");
}

}  // namespace

namespace {

// The program killed while it writes a CSV (the machine's power, a kill
// -9): the file at the path is still the old one, whole.
TEST(RoundsCsv, AProcessKilledMidSaveLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const std::string csv = dir.filePath("rounds.csv").toStdString();
    const std::string old = "session,started\r\nold,file\r\n";
    std::ofstream(csv, std::ios::binary) << old;
    // The child uses the pipe to say that it has delivered its rounds. Killing it after a fixed
    // wait could strike before anything was written.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Many blocks written, then stuck until killed.
        history::saveRoundsCsv(
            csv, "history",
            [&](const std::string&, history::HistoryVisitor& visitor, const history::HistoryReadOptions&) {
                // The rounds are delivered before the byte is sent, and the function does not
                // return, so the save is caught after much output but before its end.
                visitor.onSession({});
                for (int i = 0; i < 100000; ++i)
                    visitor.onRound({}, std::nullopt,
                                    {history::RoundResult::Win, 250, storage::DelayMode::Fixed, std::nullopt,
                                     history::LossKind::None});
                (void)!::write(ready[1], "x", 1);
                // pause() returns after a handled signal, so it is called again and again; only
                // the kill ends the child.
                for (;;)
                    ::pause();
                return history::HistoryReadStatus{};
            },
            {});
        ::_exit(0);
    }
    char byte = 0;
    // This blocks until the child has sent its byte. SIGKILL cannot be caught, so the child gets
    // no chance to clean up or to finish the save.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The child has been waited for by now, so nothing can still change the file while it is
    // compared.
    std::ifstream in(csv, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
}

}  // namespace
