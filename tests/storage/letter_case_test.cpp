// The two files are found by their names in any letter case, and then read,
// replaced and appended under the name they have, so a folder never holds
// a second pair beside the player's own.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "history/history_reader.h"
#include "history/history_writer.h"
#include "platform/cp1251.h"
#include "storage/file_locations.h"
#include "storage/settings.h"
#include "storage/text_file_store.h"
#include "support/storage_fixture.h"

namespace {

using storage_test::FolderTest;
using Lines = std::vector<std::string>;

std::string cp1251(const std::string& utf8) { return platform::utf8ToCp1251(utf8); }

std::string sevenLines(const std::string& width)
{
    return cp1251("[Программа: Кварлонная тирзеля]\r\n\r\n[Настройки пользователя программы]\r\n"
                  "dlinax="
                  + width + "\r\ndlinay=500\r\ntim=7000\r\nms=350\r\n");
}

const std::string OldHistory = cp1251("Игрок :> 01.02.2024 10:15:07\r\n");
const std::string WinLine = cp1251("   Победа! 287 миллисекунд!\r\n");

class LetterCaseTest : public FolderTest {
protected:
    // As at a program's start and one decided round: the settings rebuilt
    // and read, the history made when missing and a line appended.
    std::int32_t runOnce()
    {
        const storage::FileLocations files(folder);
        storage::Settings settings(files.settingsPath());
        settings.rebuild();
        EXPECT_TRUE(settings.readParameters().empty());
        const history::HistoryWriter writer(files.historyPath());
        writer.createFileIfMissing();
        writer.appendResult(history::RoundResult::Win, 287);
        return settings.parameters().fieldWidth;
    }

    Lines sortedNames() const
    {
        Lines names = entryNames();
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(LetterCaseTest, FilesInOtherLetterCaseAreTheOnesReadAndWritten)
{
    writeFile("ПРОГРАММА.INI", "dlinax=777\r\n");
    writeFile("ИСТОРИЯ.TXT", OldHistory);
    ::chmod(pathOf("ПРОГРАММА.INI").c_str(), 0640);

    EXPECT_EQ(runOnce(), 777);
    EXPECT_EQ(sortedNames(), (Lines{"ИСТОРИЯ.TXT", "ПРОГРАММА.INI"})) << "no second pair";
    EXPECT_EQ(bytesOf("ПРОГРАММА.INI"), sevenLines("777"));
    EXPECT_EQ(bytesOf("ИСТОРИЯ.TXT"), OldHistory + WinLine);
    struct stat st {};
    ASSERT_EQ(::stat(pathOf("ПРОГРАММА.INI").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "replaced as itself";
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);

    // The statistics read the same file.
    struct RoundCounter : history::HistoryVisitor {
        void onRound(const history::HistorySession&, const std::optional<history::HistorySettings>&,
                     const history::HistoryRound&) override
        {
            ++rounds;
        }
        int rounds = 0;
    } counter;
    EXPECT_TRUE(history::readHistoryFile(storage::FileLocations(folder).historyPath(), counter).ok());
    EXPECT_EQ(counter.rounds, 1);
}

TEST_F(LetterCaseTest, TheExactSpellingWinsOverAnyOther)
{
    writeFile("ПРОГРАММА.INI", "dlinax=777\r\n");
    writeFile("Программа.ini", "dlinax=800\r\n");
    writeFile("ИСТОРИЯ.TXT", "");
    writeFile("История.txt", OldHistory);

    EXPECT_EQ(runOnce(), 800);
    EXPECT_EQ(bytesOf("Программа.ini"), sevenLines("800"));
    EXPECT_EQ(bytesOf("История.txt"), OldHistory + WinLine);
    EXPECT_EQ(bytesOf("ПРОГРАММА.INI"), "dlinax=777\r\n");
    EXPECT_EQ(bytesOf("ИСТОРИЯ.TXT"), "");
    EXPECT_EQ(sortedNames().size(), 4u);
}

TEST_F(FolderTest, FindFileInFolderNamesTheFileItFound)
{
    writeFile("ИСТОРИЯ.TXT", "");
    writeFile("история.txt", "");
    writeFile("Программа.ini", "");
    ::mkdir(pathOf("Папка").c_str(), 0755);
    writeFile("ПАПКА", "");
    ::mkdir(pathOf("только папка").c_str(), 0755);

    struct Case {
        const char* name;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"Программа.ini", "Программа.ini"},
        {"ПРОГРАММА.INI", "Программа.ini"},
        // Two other spellings: the first in byte order, whatever the folder's order.
        {"История.txt", "ИСТОРИЯ.TXT"},
        {"история.txt", "история.txt"},
        // A folder of the exact name is no file; a file of another spelling is.
        {"Папка", "ПАПКА"},
        {"Только папка", std::nullopt},
        {"missing.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> found = storage::findFileInFolder(pathOf(c.name));
        EXPECT_EQ(found, c.found ? std::optional<std::string>(pathOf(*c.found)) : std::nullopt);
        EXPECT_EQ(storage::fileExistsInFolder(pathOf(c.name)), c.found.has_value());
    }
}

}  // namespace
