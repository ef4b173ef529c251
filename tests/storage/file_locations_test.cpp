/*
 * Checks where filesFolder puts the files and what it says about it. The fixture's choose runs it
 * under a report sink of its own and gathers the message in said, so a test can look at the
 * result, the message and what was left on disk. The cases go from a writable program folder,
 * through a fallback to the data folder, to neither of them taking a file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/problem_report.h"
#include "storage/file_locations.h"
#include "support/storage_fixture.h"

namespace {

using storage_test::FolderTest;

class FilesFolderTest : public FolderTest {
protected:
    // Its result, and what it said on standard error.
    std::string choose(const std::string& programFolder, const std::string& fallbackFolder)
    {
        // Emptied first, so that said holds the message of this choice alone.
        said.clear();
        // A fresh sink for each choice also forgets what was reported before.
        const platform::ScopedReportSink sink([this](const std::string& line) { said += line; });
        return storage::filesFolder(programFolder, fallbackFolder);
    }

    std::string said;
};

TEST_F(FilesFolderTest, AWritableProgramFolderKeepsTheFilesAndTheProbeLeavesNothing)
{
    ::mkdir(pathOf("program").c_str(), 0755);
    // Written before the choice, to show that the probe neither overwrites nor removes a settings
    // file.
    writeFile("program/Программа.ini", "dlinax=700\r\n");
    const std::string fallback = pathOf("data/org.tirzelya.Tirzelya");

    EXPECT_EQ(choose(pathOf("program"), fallback), pathOf("program"));
    EXPECT_EQ(said, "");
    EXPECT_EQ(bytesOf("program/Программа.ini"), "dlinax=700\r\n");
    EXPECT_EQ(storage_test::entriesIn(pathOf("program")), 1u) << "the settings file only";
    EXPECT_FALSE(platform::entryExists(pathOf("data"))) << "the fallback is made only when needed";
}

TEST_F(FilesFolderTest, AProgramFolderThatTakesNoFileSendsBothFilesToTheDataFolder)
{
    writeFile("not-a-folder", "");
    struct Case {
        const char* what;
        std::string program;
        std::string fallback;
        bool fallbackExists;
    };
    const std::vector<Case> cases = {
        {"missing fallback, made with its parents", pathOf("not-a-folder"), pathOf("a/share/org.tirzelya.Tirzelya"),
         false},
        {"existing fallback (made by the case before)", pathOf("missing"), pathOf("a/share/org.tirzelya.Tirzelya"),
         true},
        {"fallback with a trailing slash", pathOf("missing"), pathOf("b/org.tirzelya.Tirzelya/"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The path comes back as given, trailing slash included, and the message quotes it the
        // same way.
        EXPECT_EQ(choose(c.program, c.fallback), c.fallback);
        EXPECT_EQ(said, "tirzelya: «Программа.ini» и «История.txt» хранятся в «" + c.fallback + "»: в папке программы «"
                            + c.program + "» нельзя создать файл\n")
            << "one line says where the files went";
        struct stat st {};
        ASSERT_EQ(::stat(c.fallback.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(storage_test::entriesIn(c.fallback), 0u) << "the probe is gone";
        if (!c.fallbackExists) {
            // The mask 0777 strips the file type from st_mode and leaves the permission bits.
            EXPECT_EQ(st.st_mode & 0777, 0700u) << "a folder it makes is the user's alone";
        }
    }
}

TEST_F(FilesFolderTest, WhenNeitherFolderTakesAFileItSaysSoAndStaysBesideTheProgram)
{
    writeFile("file", "");
    // With "" there is no data folder to try. The second one cannot be made, even by root, because
    // its parent is a regular file.
    const std::vector<std::string> fallbacks = {"", pathOf("file/org.tirzelya.Tirzelya")};
    for (const std::string& fallback : fallbacks) {
        SCOPED_TRACE(fallback);
        EXPECT_EQ(choose(pathOf("missing"), fallback), pathOf("missing"));
        EXPECT_NE(said.find("не записать"), std::string::npos) << said;
        EXPECT_NE(said.find(pathOf("missing")), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_EQ(bytesOf("file"), "");
}

TEST_F(FilesFolderTest, AReadOnlyProgramFolderCountsAsUnwritable)
{
    // Root may write whatever the permission bits say, so mode 0555 would not stop the probe and
    // the program folder would be chosen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a folder without write bits; the end-to-end run as nobody covers it";
    ::mkdir(pathOf("program").c_str(), 0555);
    EXPECT_EQ(choose(pathOf("program"), pathOf("data")), pathOf("data"));
    ::chmod(pathOf("program").c_str(), 0755);
}

}  // namespace
