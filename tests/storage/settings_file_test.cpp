/*
 * Follows the settings file through program starts: a missing file, files with stray or odd
 * content, and files that cannot be read or written. The fixture's start builds a Settings on the
 * folder, calls rebuild and then readParameters, in that order. The tests compare three views of
 * the result: the bytes on disk, the lines held in memory and the four numbers. They agree after a
 * normal start, while after a failed read the disk keeps its old text and the numbers are the
 * defaults.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/line_rules.h"
#include "storage/file_locations.h"
#include "storage/settings.h"
#include "support/storage_fixture.h"

namespace {

using storage_test::FolderTest;
using storage_test::Holder;
using Lines = std::vector<std::string>;

// Written as UTF-8 here; the file holds the same two headings in Windows-1251, so fileLines
// decodes before comparing.
const std::string Header = "[Программа: Кварлонная тирзеля]";
const std::string Section = "[Настройки пользователя программы]";

// Holds the Settings of the latest start. parameters() and direct uses of settings need a start
// first, as the optional is empty until then.
class SettingsFileTest : public FolderTest {
protected:
    // The file as it is on disk, decoded and split; a missing file gives an empty list.
    Lines fileLines() const
    {
        return platform::splitLines(platform::cp1251ToUtf8(bytesOf(storage::SettingsFileName).value_or("")));
    }
    // As at a program's start: the settings of the folder, rebuilt and read.
    void start(const std::string& filesFolder)
    {
        // emplace drops the Settings of an earlier start, so nothing held in memory can hide what
        // the file says.
        settings.emplace(storage::FileLocations(filesFolder).settingsPath());
        settings->rebuild();
        const Lines read = settings->readParameters();
        problems.insert(problems.end(), read.begin(), read.end());
    }
    void start() { start(folder); }
    // The order is dlinax, dlinay, tim, ms, the same as in the file, so expected lists can be read
    // side by side with the key lines.
    std::vector<std::int32_t> parameters() const
    {
        const storage::GameParameters& s = settings->parameters();
        return {s.fieldWidth, s.fieldHeight, s.recolorDelayMs, s.reactionLimitMs};
    }

    std::optional<storage::Settings> settings;
    // What the reads returned for the caller to show, over every start.
    Lines problems;
};

TEST_F(SettingsFileTest, FirstStartWritesTheSevenLinesAsCodePageBytes)
{
    start();
    // The bytes are spelled out instead of passed through utf8ToCp1251, so an error in that
    // conversion cannot cancel itself out.
    EXPECT_EQ(bytesOf(storage::SettingsFileName),
              "[\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0: \xCA\xE2\xE0\xF0\xEB\xEE\xED\xED\xE0\xFF "
              "\xF2\xE8\xF0\xE7\xE5\xEB\xFF]\r\n"
              "\r\n"
              "[\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8 \xEF\xEE\xEB\xFC\xE7\xEE\xE2\xE0\xF2\xE5\xEB\xFF "
              "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB]\r\n"
              "dlinax=600\r\ndlinay=500\r\ntim=7000\r\nms=350\r\n");
    EXPECT_EQ(parameters(), (std::vector<std::int32_t>{600, 500, 7000, 350}));
    EXPECT_EQ(settings->path(), folder + "/Программа.ini");
    EXPECT_EQ(settings->lines(), fileLines());
}

TEST_F(SettingsFileTest, RebuildKeepsStoredValueTextsAndDropsEverythingElse)
{
    struct Case {
        std::string stored;
        Lines keyLines;
        std::vector<std::int32_t> parameters;
    };
    // The text after the key is kept as it stands and only the number is cleaned: "250 y" stays in
    // the file and reads as 250, "abc" stays and reads as 0. Values are not held to a range, so
    // 50, -3 and 0 pass through. 4294967896 is 2^32 + 600 and reads as 600. Of two dlinax lines
    // the later one, 900, survives, and CR or LF alone also ends a line.
    const Case cases[] = {
        {"ms=200\r\n", {"dlinax=600", "dlinay=500", "tim=7000", "ms=200"}, {600, 500, 7000, 200}},
        {"; comment\r\nother=1\r\n[Настройки]\r\ndlinax=800\r\n\r\n",
         {"dlinax=800", "dlinay=500", "tim=7000", "ms=350"},
         {800, 500, 7000, 350}},
        {"dlinax=700\r\ntim=4000\r\ndlinax=900\r\n",
         {"dlinax=900", "dlinay=500", "tim=4000", "ms=350"},
         {900, 500, 4000, 350}},
        {"x ms=250 y\r\n", {"dlinax=600", "dlinay=500", "tim=7000", "ms=250 y"}, {600, 500, 7000, 250}},
        {"dlinax=abc\r\n", {"dlinax=abc", "dlinay=500", "tim=7000", "ms=350"}, {0, 500, 7000, 350}},
        {"dlinax=50\ndlinay=-3\rtim=0", {"dlinax=50", "dlinay=-3", "tim=0", "ms=350"}, {50, -3, 0, 350}},
        {"dlinax=1 200 px\r\n", {"dlinax=1 200 px", "dlinay=500", "tim=7000", "ms=350"}, {1200, 500, 7000, 350}},
        {"dlinay=4294967896\r\n", {"dlinax=600", "dlinay=4294967896", "tim=7000", "ms=350"}, {600, 600, 7000, 350}},
        {"[Программа: Другая игра]\r\n\r\n[Настройки пользователя программы]\r\ndlinax=600\r\n",
         {"dlinax=600", "dlinay=500", "tim=7000", "ms=350"},
         {600, 500, 7000, 350}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        writeFile(storage::SettingsFileName, platform::utf8ToCp1251(c.stored));
        start();
        // The three heading lines come out the same whatever was stored, even when the file named
        // another program.
        Lines expected = {Header, "", Section};
        expected.insert(expected.end(), c.keyLines.begin(), c.keyLines.end());
        EXPECT_EQ(fileLines(), expected);
        EXPECT_EQ(settings->lines(), expected);
        EXPECT_EQ(parameters(), c.parameters);
    }
    // Odd text such as "abc" is a value of 0 and not a problem to show; none of the cases reports
    // one.
    EXPECT_TRUE(problems.empty());
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsKeptAndTheDefaultsRun)
{
    const std::string stored = "dlinax=1000\r\nms=100\r\n";
    writeFile(storage::SettingsFileName, stored);
    // The exclusive lock lives until the end of the test, so both the read and the rebuild's save
    // meet it. Had the rebuild taken the failed read for an empty file, the player's 1000 and 100
    // would be replaced by defaults.
    Holder holder(pathOf(storage::SettingsFileName), LOCK_EX);
    start();
    EXPECT_EQ(bytesOf(storage::SettingsFileName), stored);
    EXPECT_EQ(parameters(), (std::vector<std::int32_t>{600, 500, 7000, 350}));
    // The list in memory is still complete, three heading lines and four keys, though none of it
    // reached the disk.
    EXPECT_EQ(settings->lines().size(), 7u);
}

TEST_F(SettingsFileTest, AFileWhoseReadsFailIsKeptAndTheDefaultsRun)
{
    // Reads of /proc/self/mem at its start fail with EIO; the link to it stays a link.
    ASSERT_EQ(::symlink("/proc/self/mem", pathOf(storage::SettingsFileName).c_str()), 0);
    start();
    char target[64] = {};
    // readlink adds no NUL. The zeroed buffer, one byte larger than the length passed, supplies it
    // for the string comparison below; 14 is the length of "/proc/self/mem".
    EXPECT_EQ(::readlink(pathOf(storage::SettingsFileName).c_str(), target, sizeof target - 1), 14);
    EXPECT_STREQ(target, "/proc/self/mem");
    EXPECT_EQ(parameters(), (std::vector<std::int32_t>{600, 500, 7000, 350}));
    EXPECT_EQ(settings->lines().size(), 7u);
    EXPECT_EQ(entryNames(), std::vector<std::string>{storage::SettingsFileName});
}

TEST_F(SettingsFileTest, ATenMegabyteValueQuotesOnlyItsStart)
{
    // Ten million digits are far beyond 64 bits. The message must stay short enough to show, so it
    // quotes 64 digits and an ellipsis, while the file keeps the full value.
    const std::string digits(10 * 1024 * 1024, '7');
    writeFile(storage::SettingsFileName, "dlinax=" + digits + "\r\nms=200\r\n");
    start();
    EXPECT_EQ(problems, Lines{"'" + digits.substr(0, 64) + "…' is not a valid integer value"});
    // The bad width falls back to 600, and ms, which comes after it, is still read as 200.
    EXPECT_EQ(parameters(), (std::vector<std::int32_t>{600, 500, 7000, 200}));
    // Index 3 is the dlinax line, after the heading, the empty line and the section.
    EXPECT_EQ(fileLines()[3], "dlinax=" + digits);
}

TEST_F(SettingsFileTest, ANumberBeyondSixtyFourBitsTakesItsDefaultAndTheRestIsRead)
{
    // The second bad value is -2^64, so both signs are covered. dlinay and ms stand after bad
    // values to show that one failure does not end the reading.
    writeFile(storage::SettingsFileName,
              "dlinax=99999999999999999999\r\ndlinay=450\r\ntim=-18446744073709551616\r\nms=200\r\n");
    start();
    // One message for each bad value, in the order of the keys.
    EXPECT_EQ(problems, (Lines{"'99999999999999999999' is not a valid integer value",
                               "'-18446744073709551616' is not a valid integer value"}));
    EXPECT_TRUE(errors.empty()) << "the caller shows them, not the settings";
    EXPECT_EQ(parameters(), (std::vector<std::int32_t>{600, 450, 7000, 200}));
    // The unusable text stays in the file; the default replaces it in the parameters alone.
    EXPECT_EQ(fileLines()[3], "dlinax=99999999999999999999");
}

TEST_F(SettingsFileTest, AFolderThatCannotBeWrittenStillGivesTheParameters)
{
    // The folder does not exist, so there is nothing to read and nowhere to save; the start must
    // still end with usable values.
    start(folder + "/missing");
    EXPECT_EQ(parameters(), (std::vector<std::int32_t>{600, 500, 7000, 350}));
    EXPECT_EQ(settings->lines().size(), 7u);
}

}  // namespace
