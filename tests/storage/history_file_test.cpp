/*
 * Compares the history file's raw bytes after it is created and after each kind of line is added.
 * FileLocations gives the path inside the fixture's folder, CreateHistoryFile must come before the
 * appends, and AppendHistoryLine then adds one line per call. The expected text is Windows-1251
 * with CR LF ends, so the encoding is checked along with the wording.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "storage/file_locations.h"
#include "storage/game_parameters.h"
#include "support/storage_fixture.h"

namespace {

using storage_test::FolderTest;

TEST_F(FolderTest, HistoryFileIsCreatedEmptyOnlyWhenNoEntryHasItsName)
{
    const std::string path = storage::FileLocations(folder).historyPath();
    EXPECT_EQ(path, folder + "/История.txt");
    storage::CreateHistoryFile(path);
    EXPECT_EQ(Read("История.txt"), "");

    Write("История.txt", "old\r\n");
    ::chmod(Path("История.txt").c_str(), 0444);
    storage::CreateHistoryFile(path);
    EXPECT_EQ(Read("История.txt"), "old\r\n");

    // Entries whose attribute word is not a file's are left as they are too.
    ::unlink(Path("История.txt").c_str());
    ::symlink("elsewhere", Path("История.txt").c_str());
    storage::CreateHistoryFile(path);
    struct stat st {};
    // lstat looks at the link itself; stat would follow it to the missing target and fail.
    ASSERT_EQ(::lstat(Path("История.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(platform::EntryExists(Path("elsewhere")));
}

TEST_F(FolderTest, EveryHistoryLineKindAsCodePageBytes)
{
    const std::string path = storage::FileLocations(folder).historyPath();
    storage::CreateHistoryFile(path);
    const storage::GameParameters parameters{800, 600, 5000, 300};
    storage::AppendHistoryLine(path, storage::NameLine("Игрок", "01.02.2024 10:15:07"));
    storage::AppendHistoryLine(path, storage::WinLine(287));
    storage::AppendHistoryLine(path, storage::LossLine(512));
    storage::AppendHistoryLine(path, storage::SettingsLine(parameters));
    // The length 25 is passed because the name holds a NUL: 8 bytes of Вася, 2 of CR LF, 13 of
    // Победа!, the NUL and the x. CR, LF and NUL each come out as one space, so a name cannot
    // break its entry into two lines.
    storage::AppendHistoryLine(path, storage::NameLine(std::string("Вася\r\nПобеда!\0x", 25), "01.02.2024 10:16:00"));
    EXPECT_EQ(Read("История.txt"),
              "\xC8\xE3\xF0\xEE\xEA :> 01.02.2024 10:15:07\r\n"
              "   \xCF\xEE\xE1\xE5\xE4\xE0! 287 \xEC\xE8\xEB\xEB\xE8\xF1\xE5\xEA\xF3\xED\xE4!\r\n"
              "   \xCF\xEE\xF0\xE0\xE6\xE5\xED\xE8\xE5! 512 \xEC\xE8\xEB\xEB\xE8\xF1\xE5\xEA\xF3\xED\xE4!\r\n"
              "   \xCF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB: dlinax = 800; dlinay = 600; tim = 5000; ms = 300\r\n"
              "\xC2\xE0\xF1\xFF  \xCF\xEE\xE1\xE5\xE4\xE0! x :> 01.02.2024 10:16:00\r\n");
}

}  // namespace
