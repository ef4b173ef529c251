#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "storage/game_parameters.h"
#include "support/storage_fixture.h"

namespace {

using storage_test::FolderTest;

TEST_F(FolderTest, HistoryFileIsCreatedEmptyOnlyWhenNoEntryHasItsName)
{
    storage::CreateHistoryFile(folder);
    EXPECT_EQ(storage::Paths.HistoryPath, folder + "/История.txt");
    EXPECT_EQ(Read("История.txt"), "");

    Write("История.txt", "old\r\n");
    ::chmod(Path("История.txt").c_str(), 0444);
    storage::CreateHistoryFile(folder);
    EXPECT_EQ(Read("История.txt"), "old\r\n");

    // Entries whose attribute word is not a file's are left as they are too.
    ::unlink(Path("История.txt").c_str());
    ::symlink("elsewhere", Path("История.txt").c_str());
    storage::CreateHistoryFile(folder);
    struct stat st {};
    ASSERT_EQ(::lstat(Path("История.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(platform::EntryExists(Path("elsewhere")));
}

TEST_F(FolderTest, EveryHistoryLineKindAsCodePageBytes)
{
    storage::CreateHistoryFile(folder);
    storage::Parameters.FieldWidth = 800;
    storage::Parameters.FieldHeight = 600;
    storage::Parameters.RecolorDelayMs = 5000;
    storage::Parameters.ReactionLimitMs = 300;
    storage::AppendHistoryLine(storage::NameLine("Игрок", "01.02.2024 10:15:07"));
    storage::AppendHistoryLine(storage::WinLine(287));
    storage::AppendHistoryLine(storage::LossLine(512));
    storage::AppendHistoryLine(storage::SettingsLine(storage::Parameters));
    storage::AppendHistoryLine(storage::NameLine(std::string("Вася\r\nПобеда!\0x", 25), "01.02.2024 10:16:00"));
    EXPECT_EQ(Read("История.txt"),
              "\xC8\xE3\xF0\xEE\xEA :> 01.02.2024 10:15:07\r\n"
              "   \xCF\xEE\xE1\xE5\xE4\xE0! 287 \xEC\xE8\xEB\xEB\xE8\xF1\xE5\xEA\xF3\xED\xE4!\r\n"
              "   \xCF\xEE\xF0\xE0\xE6\xE5\xED\xE8\xE5! 512 \xEC\xE8\xEB\xEB\xE8\xF1\xE5\xEA\xF3\xED\xE4!\r\n"
              "   \xCF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB: dlinax = 800; dlinay = 600; tim = 5000; ms = 300\r\n"
              "\xC2\xE0\xF1\xFF  \xCF\xEE\xE1\xE5\xE4\xE0! x :> 01.02.2024 10:16:00\r\n");
}

}  // namespace
