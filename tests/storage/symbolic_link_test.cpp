// Both files follow one rule for what stands at their name: a symbolic link
// to a regular file is that file; a link to nothing, to a folder or to a
// pipe counts as missing and is never created or written through.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "history/history_writer.h"
#include "platform/cp1251.h"
#include "platform/files.h"
#include "storage/file_locations.h"
#include "storage/game_parameters.h"
#include "storage/key_value.h"
#include "storage/settings.h"
#include "storage/text_file_store.h"
#include "support/storage_fixture.h"

namespace {

using storage_test::FolderTest;

// What the link leads to. File is the one kind that may be read and written through; the other
// three must act as if no file were there.
enum class Kind { File, Nowhere, Folder, Pipe };

// One row of the table that both tests walk through, so the settings and the history are held to
// the same rule.
struct LinkCase {
    const char* name;
    Kind kind;
    const char* reason;  // what standard error says for it
};

const LinkCase LinkCases[] = {
    {"to a file", Kind::File, ""},
    {"to nowhere", Kind::Nowhere, "символическая ссылка, ведущая в никуда"},
    {"to a folder", Kind::Folder, "папка, а не файл"},
    {"to a pipe", Kind::Pipe, "именованный канал, а не файл"},
};

// Two of the four keys are stored, with values that differ from the defaults, so a read through
// the link can be told from a fresh start.
const std::string Stored = "dlinax=700\r\nms=200\r\n";
// The file after a rebuild: 700 and 200 come from the stored text, 500 and 7000 are filled in.
const std::string SevenLines =
    platform::utf8ToCp1251("[Программа: Кварлонная тирзеля]\r\n\r\n[Настройки пользователя программы]\r\n"
                           "dlinax=700\r\ndlinay=500\r\ntim=7000\r\nms=200\r\n");
const std::string OldHistory = platform::utf8ToCp1251("Игрок :> 01.02.2024 10:15:07\r\n");

// Each case runs as makeLink, the storage calls, expectLinkAndTargetKept and removeLink. makeLink
// sets target and, for a pipe, pipeReader, and the later steps rely on both. removeLink clears the
// names so that the next case can use them again.
class SymbolicLinkTest : public FolderTest {
protected:
    // The link at name in the program's folder, leading into another folder.
    void makeLink(const std::string& name, Kind kind, const std::string& content)
    {
        ::mkdir(pathOf("elsewhere").c_str(), 0755);
        // The folder "elsewhere" stays from one case to the next, so the mkdir above may find it
        // already there; its result does not matter.
        target = pathOf("elsewhere/" + name);
        switch (kind) {
        case Kind::File:
            writeFile("elsewhere/" + name, content);
            break;
        // Nothing is made at the target, so the link below dangles.
        case Kind::Nowhere:
            break;
        case Kind::Folder:
            ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
            break;
        case Kind::Pipe:
            ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
            // Whatever would be written into the pipe waits here.
            pipeReader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
            // Opening the read end with O_NONBLOCK succeeds without a writer. While it is open, a
            // write into the pipe by the tested code would go through and be seen later, instead
            // of blocking or failing for want of a reader.
            ASSERT_GE(pipeReader, 0);
            break;
        }
        ASSERT_EQ(::symlink(target.c_str(), pathOf(name).c_str()), 0);
    }

    // Closes the reader when a failed assertion ended the test before removeLink did. The
    // fixture's own cleanup comes last.
    void TearDown() override
    {
        if (pipeReader >= 0)
            ::close(pipeReader);
        FolderTest::TearDown();
    }

    // Checks that the storage calls left the link, its target and both folders as makeLink set
    // them up. Only the content of a regular file may have changed, and the tests compare that
    // themselves.
    void expectLinkAndTargetKept(const std::string& name, Kind kind)
    {
        char to[4096] = {};
        // An atomic replace aimed at the link's own name would put a regular file there, and
        // readlink fails on that.
        ASSERT_GT(::readlink(pathOf(name).c_str(), to, sizeof to - 1), 0) << "the link is gone";
        EXPECT_EQ(std::string(to), target);
        struct stat st {};
        // If this fails, st stays zeroed and the type checks below fail as well.
        const bool present = ::lstat(target.c_str(), &st) == 0;
        EXPECT_EQ(present, kind != Kind::Nowhere) << "nothing is made through a link to nowhere";
        if (kind == Kind::Folder) {
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(storage_test::entriesIn(target), 0u) << "the folder stays empty";
        }
        if (kind == Kind::Pipe) {
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            char byte;
            // 0 is the end of the stream with no writer, and -1 is an empty pipe; 1 would mean
            // that a byte was written.
            EXPECT_LE(::read(pipeReader, &byte, 1), 0) << "nothing went into the pipe";
        }
        // The program's folder holds the link alone; the other folder no temporary file.
        std::vector<std::string> names = entryNames();
        // Directory order is not fixed. In byte order the Latin "elsewhere" comes before the
        // Cyrillic file names.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"elsewhere", name}));
        for (const auto& entry : std::filesystem::directory_iterator(pathOf("elsewhere")))
            EXPECT_EQ(entry.path().filename().string(), name);
    }

    // Takes away the link first and then its target. For a link to nowhere the second unlink finds
    // nothing, which is fine.
    void removeLink(const std::string& name, Kind kind)
    {
        ::unlink(pathOf(name).c_str());
        if (kind == Kind::Folder)
            ::rmdir(target.c_str());
        else
            ::unlink(target.c_str());
        // exchange sets the field back to -1, so TearDown does not close the same number a second
        // time.
        if (pipeReader >= 0)
            ::close(std::exchange(pipeReader, -1));
    }

    // Reads the target by its own path and not through the link, so the check shows where the
    // bytes really went.
    std::string targetBytes() const
    {
        std::ifstream in(target, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Looks for the reason as a part of a report, since a report holds more text around it.
    bool said(const std::string& reason) const
    {
        for (const std::string& line : reports) {
            if (line.find(reason) != std::string::npos)
                return true;
        }
        return false;
    }

    std::string target;
    // -1 while no pipe is open.
    int pipeReader = -1;
};

TEST_F(SymbolicLinkTest, TheSettingsFile)
{
    for (const LinkCase& c : LinkCases) {
        SCOPED_TRACE(c.name);
        const std::string& name = storage::SettingsFileName;
        makeLink(name, c.kind, Stored);
        // A failure is told once in a run, so without this the second bad link would add no report
        // and its reason could not be checked.
        forgetReports();
        storage::Settings settings(storage::FileLocations(folder).settingsPath());
        settings.rebuild();
        settings.readParameters();
        // 700 was read through the link; 600 is the default used when the link counts as missing.
        EXPECT_EQ(settings.parameters().fieldWidth, c.kind == Kind::File ? 700 : 600);

        // The start's save and a later one, as the settings dialog makes it.
        std::vector<std::string> lines = settings.lines();
        // For a real file the width is already 700, so this save must give the same seven lines.
        // For the other kinds it changes the list from 600, and the save must still refuse.
        storage::keyValueSet(lines, storage::KeyFieldWidth, "700");
        EXPECT_EQ(storage::saveTextFile(lines, settings.path()), c.kind == Kind::File);
        expectLinkAndTargetKept(name, c.kind);
        if (c.kind == Kind::File) {
            // Both saves went into the linked file, with the two stored values kept.
            EXPECT_EQ(targetBytes(), SevenLines);
            EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
        } else {
            EXPECT_TRUE(said(c.reason)) << testing::PrintToString(reports);
        }
        removeLink(name, c.kind);
    }
}

TEST_F(SymbolicLinkTest, TheHistoryFile)
{
    for (const LinkCase& c : LinkCases) {
        SCOPED_TRACE(c.name);
        const std::string& name = storage::HistoryFileName;
        makeLink(name, c.kind, OldHistory);
        forgetReports();
        const history::HistoryWriter writer(storage::FileLocations(folder).historyPath());
        writer.createFileIfMissing();
        // In the three bad cases the line is dropped: nothing is created or written, and the
        // report is the one trace of it.
        writer.appendResult(history::RoundResult::Win, 287);
        expectLinkAndTargetKept(name, c.kind);
        if (c.kind == Kind::File) {
            // The old entry is still in front, so the append went to the end of the linked file
            // and the creation step did not empty it.
            EXPECT_EQ(targetBytes(), OldHistory + platform::utf8ToCp1251("   Победа! 287 миллисекунд!\r\n"));
            EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
        } else {
            EXPECT_TRUE(said(c.reason)) << testing::PrintToString(reports);
        }
        removeLink(name, c.kind);
    }
}

}  // namespace
