/*
 * Checks how storage::UserConfiguration keeps the random delay choice in one small INI file under
 * a configuration home, and what it does when that file cannot be read or saved. A test usually
 * puts something at the file's path, builds a UserConfiguration on the folder, reads or sets the
 * delay, then compares the bytes on disk and the lines gathered in reports. Separate objects on
 * the same folder stand for separate runs, so a value can pass between them only through the file.
 * The table-driven tests rebuild the folder and forget earlier reports where they count them, so
 * rows do not affect each other. The last two tests need no files: they check which text is
 * accepted as the game's own and how the configuration home is chosen.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "storage/data_folder.h"
#include "storage/user_configuration.h"
#include "support/storage_fixture.h"

namespace {

using storage_test::FolderTest;

// Adds the paths of the configuration file to the fixture's folder. The game's own folder is not
// made here, so a test that places something at filePath() has to create fileFolder() first.
class UserConfigurationTest : public FolderTest {
protected:
    // The file's folder, as a fresh run would find it.
    std::string fileFolder() const { return folder + "/org.tirzelya.Tirzelya"; }
    std::string filePath() const { return fileFolder() + "/tirzelya.conf"; }

    // The bytes of a small file; of a large one its size and its first and
    // last bytes, which is what a rewrite would change.
    static std::optional<std::string> contentOf(const std::string& path)
    {
        // Opening follows links, so a link that leads nowhere gives nullopt. This check comes
        // before file_size, which would throw for a missing target. Do not call this on a pipe:
        // opening one for reading waits for a writer.
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        const auto size = std::filesystem::file_size(path);
        // The gigabyte row is the reason for this bound: below 1 MiB the whole file is compared,
        // above it only 8192 bytes are read.
        if (size < (1u << 20))
            return std::string(std::istreambuf_iterator<char>(in), {});
        std::string head(4096, '\0');
        std::string tail(4096, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        // The size is at least 1 MiB here, so the last 4096 bytes exist and do not overlap the
        // first 4096.
        in.seekg(-static_cast<std::streamoff>(tail.size()), std::ios::end);
        in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
        return std::to_string(size) + head + tail;
    }
};

TEST_F(UserConfigurationTest, TheChoiceIsKeptFromRunToRun)
{
    // A missing file is the normal first run: it reads as off and, as the check of reports below
    // shows, tells nothing.
    EXPECT_FALSE(storage::UserConfiguration(folder).randomDelay()) << "off before any choice";
    EXPECT_EQ(storage::UserConfiguration(folder).path(), filePath());
    // The temporary is gone after this line, so the next line can see true only if the setter has
    // already put it on disk.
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
        // Holds an embedded zero byte in the binary row, which is why that row gives its length of
        // 6 explicitly; a plain literal would stop at the first byte.
        std::string bytes;  // empty: made by make()
        // Runs after any bytes are written, so it can either create the entry itself or alter the
        // file just written, as chmod does. Null means the bytes alone make the case.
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
        // The previous row may have left a folder, a pipe or an unreadable file under this name.
        // Writing over a pipe would wait for a reader, so the folder is rebuilt from nothing.
        std::filesystem::remove_all(fileFolder());
        std::filesystem::create_directory(fileFolder());
        // Three kinds of row pass here. "empty" has no make, so an empty file is written;
        // "unreadable" has both, so it is written and then closed by chmod; the folder and pipe
        // rows skip the write, because mkdir and mkfifo need the name to be free.
        if (c.make == nullptr || !c.bytes.empty())
            writeFile("org.tirzelya.Tirzelya/tirzelya.conf", c.bytes);
        if (c.make)
            c.make(filePath());
        forgetReports();
        storage::UserConfiguration configuration(folder);
        EXPECT_FALSE(configuration.randomDelay());
        // The second read must give the same answer without a second report, which the count below
        // proves.
        EXPECT_FALSE(configuration.randomDelay());
        // An ASSERT, because the next lines index reports[0]; a failure leaves the whole test, not
        // just this row.
        ASSERT_EQ(reports.size(), 1u) << "one line a run";
        EXPECT_TRUE(reports[0].starts_with("tirzelya: не прочитан «" + filePath() + "»")) << reports[0];
        EXPECT_TRUE(reports[0].ends_with("; задержка перекраски постоянная\n")) << reports[0];
    }
}

// Goes through two reasons for a failed save, a pipe at the path and a home that is not a folder,
// and then a file with a bad value, where the save must succeed.
TEST_F(UserConfigurationTest, ASaveThatFailsChangesNothingAndTellsOnce)
{
    std::filesystem::create_directory(fileFolder());
    ::mkfifo(filePath().c_str(), 0644);
    // Two separate objects fail to save here, yet one line is expected, so the memory of having
    // told must outlive a single object.
    storage::UserConfiguration(folder).setRandomDelay(true);
    storage::UserConfiguration(folder).setRandomDelay(false);
    struct stat status {};
    // lstat looks at the entry itself, so a link put in place of the pipe would not pass for it.
    ASSERT_EQ(::lstat(filePath().c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe stays, never opened";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "tirzelya: не сохранён «" + filePath()
                              + "» (это не обычный файл); выбор задержки действует до выхода из игры\n");

    // The configuration home is a file: no folder can be made in it.
    forgetReports();
    // A plain file serves as the configuration home, so creating a folder below it fails whatever
    // the user's rights, root included.
    writeFile("home", "");
    storage::UserConfiguration(pathOf("home")).setRandomDelay(true);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_FALSE(storage::UserConfiguration(pathOf("home")).randomDelay());

    // A file spoilt by hand is replaced by the next choice.
    forgetReports();
    ::unlink(filePath().c_str());
    // The line has the shape of a setting and only its value is unknown, so the file still counts
    // as the game's own and may be rewritten. The pipe is unlinked first because opening it for
    // writing would wait for a reader.
    writeFile("org.tirzelya.Tirzelya/tirzelya.conf", "randomDelay=maybe\n");
    storage::UserConfiguration(folder).setRandomDelay(true);
    EXPECT_TRUE(storage::UserConfiguration(folder).randomDelay());
    // The message is evaluated only when the check fails, that is when reports has an element, so
    // front() is not called on an empty vector.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// Covers entries that must survive both a read and two saves: foreign text, links of any kind and
// files over the size bound. A link to a valid file is still read, but a save neither replaces the
// link nor writes through it.
TEST_F(UserConfigurationTest, WhatIsNotOursIsReadAsOffAndNeverWritten)
{
    const std::string profile =
        "# ~/.profile\nexport PATH=\"$HOME/bin:$PATH\"\nif [ -n \"$BASH\" ]; then . ~/.bashrc; fi\n";
    const struct {
        const char* row;
        void (*make)(const std::string& path, const std::string& profilePath);
        // The reason expected in the read report. Null means the read tells nothing, either
        // because the linked file is valid or because the link has no target.
        const char* why;
    } cases[] = {
        {"a shell profile",
         [](const std::string& path, const std::string& profilePath) { std::filesystem::copy_file(profilePath, path); },
         "это не файл настроек игры"},
        {"a link to a shell profile",
         [](const std::string& path, const std::string& profilePath) {
             std::filesystem::create_symlink(profilePath, path);
         },
         "это не файл настроек игры"},
        {"a link to a file of ours",
         [](const std::string& path, const std::string& profilePath) {
             std::ofstream(profilePath + ".conf") << "[General]\nrandomDelay=true\n";
             std::filesystem::create_symlink(profilePath + ".conf", path);
         },
         nullptr},
        {"a link that leads nowhere",
         [](const std::string& path, const std::string& profilePath) {
             std::filesystem::create_symlink(profilePath + ".missing", path);
         },
         nullptr},
        {"a gigabyte with a hole",
         [](const std::string& path, const std::string&) {
             // The file starts with valid settings and is then stretched with zero bytes to 1 GiB,
             // so its size, not its beginning, is what must turn it away.
             std::ofstream(path) << "[General]\nrandomDelay=true\n";
             std::filesystem::resize_file(path, 1ull << 30);
         },
         "больше 65536 байт"},
        {"one byte over the bound",
         [](const std::string& path, const std::string&) {
             // The two lines take 10 + 17 = 27 bytes, and 65536 - 26 = 65510 line ends follow:
             // 65537 in all, one more than allowed. Blank lines are accepted in a settings file,
             // so only the length can be the reason.
             std::ofstream(path) << "[General]\nrandomDelay=true\n" << std::string(64 * 1024 - 26, '\n');
         },
         "больше 65536 байт"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::filesystem::remove_all(fileFolder());
        std::filesystem::create_directory(fileFolder());
        writeFile("profile", profile);
        // The link target lies outside fileFolder(), so remove_all leaves it behind. Without this
        // the check of profile.conf further down would look at an earlier row's file.
        std::filesystem::remove(pathOf("profile.conf"));
        c.make(filePath(), pathOf("profile"));
        // symlink_status describes the link while contentOf reads its target, so together they
        // notice both a replaced link and a write through it.
        const auto before = std::filesystem::symlink_status(filePath()).type();
        const std::optional<std::string> bytesBefore = contentOf(filePath());
        forgetReports();

        storage::UserConfiguration configuration(folder);
        const bool on = configuration.randomDelay();
        // Only the link to a valid file gives true. The dangling link has no reason either, but
        // its bytesBefore is nullopt, so off is expected.
        EXPECT_EQ(on, c.why == nullptr && bytesBefore.has_value());
        if (c.why) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0],
                      "tirzelya: не прочитан «" + filePath() + "» (" + c.why + "); задержка перекраски постоянная\n");
        }
        // The first call always asks for the opposite of what was read, so it cannot be passed
        // over as no change. The second returns to the old value and must not add another report.
        configuration.setRandomDelay(!on);
        configuration.setRandomDelay(on);

        EXPECT_EQ(std::filesystem::symlink_status(filePath()).type(), before) << "the entry stays what it was";
        EXPECT_EQ(contentOf(filePath()), bytesBefore) << "left byte for byte";
        EXPECT_EQ(bytesOf("profile"), profile);
        if (std::filesystem::exists(pathOf("profile.conf"))) {
            EXPECT_EQ(bytesOf("profile.conf"), "[General]\nrandomDelay=true\n");
        }
        EXPECT_FALSE(std::filesystem::exists(pathOf("profile.missing"))) << "created through a link";
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(reports.back().starts_with("tirzelya: не сохранён «" + filePath() + "» (")) << reports.back();
        EXPECT_TRUE(reports.back().ends_with("); выбор задержки действует до выхода из игры\n")) << reports.back();
        // A row with a reason gives the read line plus one save line, 2; the two link rows without
        // a reason give only the save line, 1.
        EXPECT_EQ(reports.size(), c.why ? 2u : 1u) << "one line for the read, one for the saves";
        // The single entry is the one the row made, so a failed save must not leave a temporary or
        // lock file in the folder.
        EXPECT_EQ(storage_test::entriesIn(fileFolder()), 1u) << "no file left beside it";
    }
}

// Switching the delay on may change or add one key and, where needed, its section header; the
// remaining text must come back byte for byte, including line ends and section order.
TEST_F(UserConfigurationTest, TheOtherLinesOfOurFileStayAsTheyWere)
{
    const struct {
        const char* row;
        std::string before;
        // Shows where the key goes. An existing line is replaced whole, so " randomDelay = maybe
        // \r\n" becomes "randomDelay=true\n" while the header keeps its CR. A missing key goes
        // right after [General], or to the very top when the file starts with bare keys. With no
        // general section and no bare keys, a new [General] is put in front.
        std::string after;  // with the random delay switched on
    } cases[] = {
        {"its own section", "[General]\nrandomDelay=false\n", "[General]\nrandomDelay=true\n"},
        {"other keys and sections",
         "[StatisticsWindow]\ngeometry=@ByteArray(\\x1)\n\n[General]\nsize=1\nrandomDelay=false\n",
         "[StatisticsWindow]\ngeometry=@ByteArray(\\x1)\n\n[General]\nsize=1\nrandomDelay=true\n"},
        {"no general section", "[StatisticsWindow]\nsplit=3\n",
         "[General]\nrandomDelay=true\n[StatisticsWindow]\nsplit=3\n"},
        {"keys before any section", "size=2\n[Other]\nrandomDelay=false\n",
         "randomDelay=true\nsize=2\n[Other]\nrandomDelay=false\n"},
        {"a general section without the key", "[General]\nsize=2\n", "[General]\nrandomDelay=true\nsize=2\n"},
        {"written by hand with blanks", "[General]\r\n randomDelay = maybe \r\n", "[General]\r\nrandomDelay=true\n"},
        {"empty", "", "[General]\nrandomDelay=true\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::filesystem::remove_all(fileFolder());
        std::filesystem::create_directory(fileFolder());
        writeFile("org.tirzelya.Tirzelya/tirzelya.conf", c.before);
        storage::UserConfiguration(folder).setRandomDelay(true);
        EXPECT_EQ(bytesOf("org.tirzelya.Tirzelya/tirzelya.conf"), c.after);
        // Reading back proves that the reader and the writer agree on the place: in the row with
        // [Other], the false under that section must not hide the true at the top.
        EXPECT_TRUE(storage::UserConfiguration(folder).randomDelay());
    }
}

// Each row occupies the name with ".lock" added before the object is built. The save has to
// succeed without a report whatever is there, so it must not wait for that entry or depend on
// removing it.
TEST_F(UserConfigurationTest, NoLockFileCanHoldTheSave)
{
    // What a copy that died, a hostile program or a stranger's folder leaves
    // where QSettings puts its lock.
    const struct {
        const char* row;
        void (*make)(const std::string& lockPath);
    } cases[] = {
        {"a fresh empty lock", [](const std::string& lockPath) { std::ofstream{lockPath}; }},
        {"a day-old lock of a process gone",
         [](const std::string& lockPath) {
             std::ofstream(lockPath) << "999999\ntirzelya\nhost\n";
             const auto dayAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
             // Set after the write, since writing would bring the modification time back to now.
             std::filesystem::last_write_time(lockPath, dayAgo);
         }},
        {"a folder", [](const std::string& lockPath) { std::filesystem::create_directory(lockPath); }},
        {"a pipe", [](const std::string& lockPath) { ::mkfifo(lockPath.c_str(), 0644); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::filesystem::remove_all(fileFolder());
        std::filesystem::create_directory(fileFolder());
        c.make(filePath() + ".lock");
        forgetReports();
        storage::UserConfiguration configuration(folder);
        EXPECT_FALSE(configuration.randomDelay());
        configuration.setRandomDelay(true);
        // A new object does the reading, so a value kept only in the memory of the first one would
        // not pass.
        EXPECT_TRUE(storage::UserConfiguration(folder).randomDelay());
        // Comparing with an empty vector instead of calling empty() makes a failure print the
        // lines that were reported.
        EXPECT_EQ(reports, std::vector<std::string>{});
    }
}

// configurationLines judges the shape of the text, not its meaning: one line outside the accepted
// forms makes it return no value for the whole file. Comments are refused because QSettings writes
// none, so a file with them came from someone else.
TEST(UserConfigurationText, OnlyWhatQSettingsWritesIsOurs)
{
    const struct {
        const char* row;
        // The ELF row is split into two literals because a hex escape takes every hex digit after
        // it, and "\x7fE" would swallow the E. Its length is 1 + 3 + 2 = 6 bytes.
        std::string bytes;
        bool ours;
    } cases[] = {
        {"QSettings' own", "[General]\nrandomDelay=true\n", true},
        {"escaped keys and values", "[a%20b]\nx\\y=\"quoted, text\"\n%U0436=1\n", true},
        {"blank lines and CR LF", "\r\n[General]\r\n\r\nrandomDelay=false\r\n", true},
        {"no line end at the end", "randomDelay=true", true},
        {"a comment", "; mine\n[General]\nrandomDelay=true\n", false},
        {"a hash comment", "# mine\nrandomDelay=true\n", false},
        {"a key with a blank inside", "export PATH=/bin\n", false},
        {"a line without a value", "[General]\nrandomDelay\n", false},
        {"an empty key", "=true\n", false},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01",
                     6),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(storage::configurationLines(c.bytes).has_value(), c.ours);
    }
}

// The order is configHome, then home, then passwordHome, and a value that is not an absolute path
// is passed over as if unset. The last two get "/.config" added, and a slash at the end is dropped
// first, so "/home/u/" gives "/home/u/.config".
TEST(UserConfigurationHome, AnAbsoluteFolderOrNone)
{
    const struct {
        const char* row;
        std::optional<std::string> configHome;
        std::optional<std::string> home;
        std::optional<std::string> passwordHome;
        std::string expected;
    } cases[] = {
        {"XDG_CONFIG_HOME", "/xdg/", "/home/u", std::nullopt, "/xdg"},
        {"relative XDG_CONFIG_HOME is ignored", "cfg", "/home/u", std::nullopt, "/home/u/.config"},
        {"empty XDG_CONFIG_HOME is ignored", "", "/home/u/", std::nullopt, "/home/u/.config"},
        {"HOME unset: the password database", std::nullopt, std::nullopt, "/root", "/root/.config"},
        {"relative HOME: the password database", std::nullopt, "u", "/home/u", "/home/u/.config"},
        {"no home at all", "cfg", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The values are handed over in a struct, so the rows do not touch the environment of the
        // test process.
        storage::UserEnvironment environment;
        environment.configHome = c.configHome;
        environment.home = c.home;
        environment.passwordHome = c.passwordHome;
        EXPECT_EQ(storage::userConfigurationHome(environment), c.expected);
    }
    // An empty home must give an empty path. Joining it like any other would give
    // "/org.tirzelya.Tirzelya/tirzelya.conf", the same file as for the root folder on the next
    // line.
    EXPECT_EQ(storage::UserConfiguration("").path(), "") << "no file without a home";
    // The root is the one home that ends in a slash by nature, and the joined path must still
    // begin with a single one.
    EXPECT_EQ(storage::UserConfiguration("/").path(), "/org.tirzelya.Tirzelya/tirzelya.conf");
}

}  // namespace
