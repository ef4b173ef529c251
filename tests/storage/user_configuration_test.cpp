#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "storage/user_configuration.h"
#include "support/storage_fixture.h"

namespace {

using storage_test::FolderTest;

class UserConfigurationTest : public FolderTest {
protected:
    // The file's folder, as a fresh run would find it.
    std::string fileFolder() const { return folder + "/org.tirzelya.Tirzelya"; }
    std::string filePath() const { return fileFolder() + "/tirzelya.conf"; }
};

TEST_F(UserConfigurationTest, TheChoiceIsKeptFromRunToRun)
{
    EXPECT_FALSE(storage::UserConfiguration(folder).randomDelay()) << "off before any choice";
    EXPECT_EQ(storage::UserConfiguration(folder).path(), filePath());
    storage::UserConfiguration(folder).setRandomDelay(true);
    EXPECT_TRUE(storage::UserConfiguration(folder).randomDelay()) << "the next run";
    EXPECT_EQ(bytesOf("org.tirzelya.Tirzelya/tirzelya.conf"), "[General]\nrandomDelay=true\n");
    storage::UserConfiguration(folder).setRandomDelay(false);
    EXPECT_FALSE(storage::UserConfiguration(folder).randomDelay());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(entryNames(), std::vector<std::string>{"org.tirzelya.Tirzelya"}) << "nothing else in the folder";
}

TEST_F(UserConfigurationTest, ABadFileLeavesTheDelayFixedWithOneLine)
{
    const struct {
        const char* row;
        std::string bytes;  // empty: made by make()
        void (*make)(const std::string& path);
        bool needsNonRoot;
    } cases[] = {
        {"a folder of the name", "", [](const std::string& path) { ::mkdir(path.c_str(), 0755); }, false},
        {"a pipe of the name", "", [](const std::string& path) { ::mkfifo(path.c_str(), 0644); }, false},
        {"unreadable", "[General]\nrandomDelay=true\n", [](const std::string& path) { ::chmod(path.c_str(), 0); },
         true},
        {"another value", "[General]\nrandomDelay=yes\n", nullptr, false},
        {"another key", "[General]\nrandomdelay=true\n", nullptr, false},
        {"empty", "", nullptr, false},
        {"binary junk", std::string("\x00\xFF[=\n\x01", 6), nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        if (c.needsNonRoot && ::geteuid() == 0)
            continue;  // root reads whatever the permissions say
        std::filesystem::remove_all(fileFolder());
        std::filesystem::create_directory(fileFolder());
        if (c.make == nullptr || !c.bytes.empty())
            writeFile("org.tirzelya.Tirzelya/tirzelya.conf", c.bytes);
        if (c.make)
            c.make(filePath());
        forgetReports();
        const storage::UserConfiguration configuration(folder);
        EXPECT_FALSE(configuration.randomDelay());
        EXPECT_FALSE(configuration.randomDelay());
        ASSERT_EQ(reports.size(), 1u) << "one line a run";
        EXPECT_TRUE(reports[0].starts_with("tirzelya: не прочитан «" + filePath() + "»")) << reports[0];
        EXPECT_TRUE(reports[0].ends_with("; задержка перекраски постоянная\n")) << reports[0];
    }
}

TEST_F(UserConfigurationTest, ASaveThatFailsChangesNothingAndTellsOnce)
{
    std::filesystem::create_directory(fileFolder());
    ::mkfifo(filePath().c_str(), 0644);
    storage::UserConfiguration(folder).setRandomDelay(true);
    storage::UserConfiguration(folder).setRandomDelay(false);
    struct stat status {};
    ASSERT_EQ(::lstat(filePath().c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe stays, never opened";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "tirzelya: не сохранён «" + filePath() + "» (это не обычный файл)\n");

    // The configuration home is a file: no folder can be made in it.
    forgetReports();
    writeFile("home", "");
    storage::UserConfiguration(pathOf("home")).setRandomDelay(true);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_FALSE(storage::UserConfiguration(pathOf("home")).randomDelay());

    // A file spoilt by hand is replaced by the next choice.
    forgetReports();
    ::unlink(filePath().c_str());
    writeFile("org.tirzelya.Tirzelya/tirzelya.conf", "randomDelay=maybe\n");
    storage::UserConfiguration(folder).setRandomDelay(true);
    EXPECT_TRUE(storage::UserConfiguration(folder).randomDelay());
    EXPECT_TRUE(reports.empty()) << reports.front();
}

}  // namespace
