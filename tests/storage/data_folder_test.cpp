/*
 * Checks which folder holds the settings and history files. Each row describes a program folder
 * and a user's environment; the fixture builds a matching tree in a temporary folder, and the test
 * goes through userDataFolder, filesFolderToRead and filesFolder in turn. The reading call comes
 * before filesFolder because it must create nothing, while filesFolder may make the folder and
 * report on it. A separate test runs the settings and history code with no folder at all.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "storage/data_folder.h"
#include "storage/file_locations.h"
#include "storage/game_parameters.h"
#include "storage/settings.h"
#include "storage/text_file_store.h"
#include "support/storage_fixture.h"

namespace {

// Paths beginning with "/" are taken under the test's temporary folder;
// others (a relative XDG_DATA_HOME or HOME) are given as they are.
struct Row {
    const char* name;
    const char* program;
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::optional<std::string> passwordHome;
    // The folder of both files; "" for none.
    const char* chosen;
    // Part of the one line on standard error; "" when nothing is said.
    const char* said;
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name; }

constexpr char NoHome[] = "ни HOME, ни база пользователей не называют домашнюю папку";
constexpr char Moved[] = "хранятся в";

// The installed rows expect the data folder without a word. The others expect the program folder
// if it takes a file, and otherwise the data folder with a report. NeitherPortableNotWritable has
// nowhere else to go: "rel" is ignored and no home is known, so the program folder stays the
// answer, with a report.
const Row Rows[] = {
    {"InstalledUnderUsr", "/usr/games", "/data", "/home", std::nullopt, "/data/org.tirzelya.Tirzelya", ""},
    {"InstalledUnderUsrLocal", "/usr/local/bin", std::nullopt, "/home", std::nullopt,
     "/home/.local/share/org.tirzelya.Tirzelya", ""},
    {"InstalledUnderHomeLocal", "/home/.local/bin", std::nullopt, "/home", std::nullopt,
     "/home/.local/share/org.tirzelya.Tirzelya", ""},
    {"PortableWritable", "/portable", "/data", "/home", std::nullopt, "/portable", ""},
    {"PortableNotWritable", "/not-a-folder", "/data", "/home", std::nullopt, "/data/org.tirzelya.Tirzelya", Moved},
    {"RelativeDataHomeIsIgnored", "/not-a-folder", "rel", "/home", std::nullopt,
     "/home/.local/share/org.tirzelya.Tirzelya", Moved},
    {"HomeUnsetWithPasswordDatabase", "/usr/games", std::nullopt, std::nullopt, "/passwd-home",
     "/passwd-home/.local/share/org.tirzelya.Tirzelya", ""},
    {"RelativeHomeWithPasswordDatabase", "/usr/games", std::nullopt, "rel", "/passwd-home",
     "/passwd-home/.local/share/org.tirzelya.Tirzelya", ""},
    {"NeitherInstalledSavesNothing", "/usr/games", std::nullopt, std::nullopt, std::nullopt, "", NoHome},
    {"NeitherPortableNotWritable", "/not-a-folder", "rel", std::nullopt, std::nullopt, "/not-a-folder", NoHome},
    {"NeitherPortableWritable", "/portable", std::nullopt, std::nullopt, std::nullopt, "/portable", ""},
};

class FilesFolderRuleTest : public storage_test::FolderTest, public testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        // Each prefix gets a desktop entry under share/applications, beside the games or bin
        // folder that its rows use. The portable folder has none, which sets its rows apart from
        // the installed ones.
        for (const char* prefix : {"/usr", "/usr/local", "/home/.local"}) {
            const std::string applications = folder + prefix + "/share/applications";
            std::filesystem::create_directories(applications);
            // writeFile takes a path relative to the test folder, so substr(1) drops the leading
            // slash.
            writeFile(std::string(prefix).substr(1) + "/share/applications/org.tirzelya.Tirzelya.desktop",
                      "[Desktop Entry]\n");
        }
        std::filesystem::create_directories(folder + "/usr/games");
        std::filesystem::create_directories(folder + "/usr/local/bin");
        std::filesystem::create_directories(folder + "/home/.local/bin");
        std::filesystem::create_directories(folder + "/portable");
        // A regular file in place of a folder refuses new files even to root, so the unwritable
        // rows hold for any user.
        writeFile("not-a-folder", "");
    }

    std::string under(const std::string& path) const
    {
        // "/data" becomes the temporary folder plus "/data", while "rel" and "" come back
        // unchanged, so "" still means no folder.
        return path.empty() || path.front() != '/' ? path : folder + path;
    }

    std::optional<std::string> under(const std::optional<std::string>& path) const
    {
        return path ? std::optional<std::string>(under(*path)) : std::nullopt;
    }

    std::set<std::string> tree() const
    {
        std::set<std::string> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            paths.insert(entry.path().string());
        return paths;
    }
};

TEST_P(FilesFolderRuleTest, BothFilesGoToOneAbsoluteFolder)
{
    const Row& row = GetParam();
    // A relative path resolves against the working folder, and a "rel" left there earlier would
    // fail the last check for the wrong reason.
    ASSERT_FALSE(std::filesystem::exists("rel")) << "the working folder already holds rel";
    storage::UserEnvironment environment;
    environment.dataHome = under(row.dataHome);
    environment.home = under(row.home);
    environment.passwordHome = under(row.passwordHome);
    const std::string dataFolder = storage::userDataFolder(environment);
    EXPECT_TRUE(dataFolder.empty() || dataFolder.front() == '/') << dataFolder;
    const std::string program = under(std::string(row.program));
    const std::string expected = under(std::string(row.chosen));

    const std::set<std::string> before = tree();
    EXPECT_EQ(storage::filesFolderToRead(program, dataFolder), expected) << "a reader looks where the game writes";
    EXPECT_EQ(tree(), before) << "finding the files to read creates nothing";
    EXPECT_EQ(reports, std::vector<std::string>{});

    const std::string chosen = storage::filesFolder(program, dataFolder);
    EXPECT_EQ(chosen, expected);
    if (*row.said) {
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(row.said), std::string::npos) << reports[0];
    } else {
        EXPECT_EQ(reports, std::vector<std::string>{});
    }
    // When neither folder can be used, the program folder is returned as it is and may be no
    // folder at all, as with /not-a-folder.
    if (!chosen.empty() && chosen != program) {
        EXPECT_TRUE(std::filesystem::is_directory(chosen)) << chosen;
    }

    // Only the chosen folder and its parents may be new; the probes are gone.
    for (const std::string& path : tree()) {
        if (!before.count(path)) {
            // A result of 0 means that the path is a prefix of the expected folder. A new parent
            // such as /data passes, while a probe left inside the chosen folder has a longer path
            // and fails.
            EXPECT_EQ(expected.rfind(path, 0), 0u) << path << " is new";
        }
    }
    EXPECT_FALSE(std::filesystem::exists("rel")) << "a relative folder was made in the working folder";
}

// GoogleTest builds test names from these, so row names must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, FilesFolderRuleTest, testing::ValuesIn(Rows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

using FilesFolderlessRunTest = storage_test::FolderTest;

TEST_F(FilesFolderlessRunTest, WithoutAFolderTheRunKeepsTheDefaultsAndTouchesNoFile)
{
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);

    const storage::FileLocations files("");
    storage::Settings settings(files.settingsPath());
    settings.rebuild();
    settings.readParameters();
    storage::appendLine(files.historyPath(), "Игрок :> 01.02.2024 10:15:07");
    // Saving has nowhere to go and says so by returning false, while the append above it is passed
    // over in silence.
    EXPECT_FALSE(settings.saveParameters());

    // The paths stay empty and do not become bare file names, which would resolve against the
    // working folder.
    EXPECT_EQ(files.settingsPath(), "");
    EXPECT_EQ(files.historyPath(), "");
    EXPECT_EQ(settings.parameters().fieldWidth, storage::DefaultParameters.fieldWidth);
    EXPECT_EQ(settings.parameters().reactionLimitMs, storage::DefaultParameters.reactionLimitMs);
    EXPECT_EQ(reports, std::vector<std::string>{});
    EXPECT_EQ(pauses, std::vector<int>{}) << "no open was tried";
    char after[4096];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before);
}

}  // namespace
