/*
 * Exercises the text file layer against a real folder: finding files, loading and saving lists of
 * lines, appending single lines. Much of it forces a failure, through locks, access modes, a size
 * limit, an unreadable file or a second writer, and then checks that the old text is whole and no
 * extra file remains. The fixture supplies the folder and two records: pauses counts the waits
 * between tries, and reports holds the messages, of which a run gives one until forgetReports is
 * called. Work that needs another user's rights is done in forked children, so this process keeps
 * its own.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/application.h"
#include "platform/line_rules.h"
#include "platform/problem_report.h"
#include "storage/text_file_store.h"
#include "support/storage_fixture.h"

namespace {

using storage_test::FolderTest;
using storage_test::Holder;
using storage_test::Lines;
using storage_test::listOf;

// Files of this process may grow to the given size and no further, as on a
// disk that fills up during a write: the write stops short, the next fails.
class FileSizeLimit {
public:
    // Going over the limit normally kills the process with SIGXFSZ. With the signal ignored, the
    // write fails with an error the tested code can handle.
    explicit FileSizeLimit(rlim_t bytes) : m_handler(::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // The hard limit is left alone, because an ordinary process could not raise it again when
        // the old values are put back.
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    // The limit is lifted before the signal's handler returns, so no write in between can meet the
    // limit with the deadly default in force.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_handler);
    }
    // A copy would put the old limit back when it is destroyed, while the original still needs the
    // new one.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    sighandler_t m_handler;
};

TEST(FoldLatinCyrillicCase, LatinAndCyrillicCapitalsOnly)
{
    struct Case {
        const char* text;
        const char* lower;
    };
    // Latin A to Z and the Russian capitals А to Я change. Ё, the other Cyrillic capitals and
    // accented Latin letters stay, so "Ёлка" and "ёлка" remain two different names.
    const Case cases[] = {
        {"ИСТОРИЯ.TXT", "история.txt"}, {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
        {"Ёлка ёлка", "Ёлка ёлка"},     {"ЂЃЄІЇ ÀÉ", "ЂЃЄІЇ ÀÉ"},
        {"Zz09 _-", "zz09 _-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storage::foldLatinCyrillicCase(c.text), c.lower) << c.text;
}

TEST(ProgramFolder, TheBytesBeforeTheProgramsName)
{
    struct Case {
        std::string program;
        std::string folder;
    };
    // The cut is at the last slash. A backslash is an ordinary character in a name here, and bytes
    // that are not UTF-8 pass through without conversion.
    const Case cases[] = {
        {"/opt/игра/tirzelya", "/opt/игра"},
        // Not UTF-8: the bytes stay as they are.
        {"/tmp/\xff\xfe-\xc8\xe3\xf0\xe0/tirzelya", "/tmp/\xff\xfe-\xc8\xe3\xf0\xe0"},
        {"/tmp/a\\b/tir\\zelya", "/tmp/a\\b"},
        // The root folder, so the files' paths are "//name" and not a folder left out.
        {"/tirzelya", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // The name holds for this pass of the loop; the check after the loop sees the real program
        // again.
        const platform::ScopedExeName program(c.program);
        EXPECT_EQ(storage::programFolder(), c.folder);
    }
    // rfind with position 0 can match at the very start alone, so this says that the folder is an
    // absolute path.
    EXPECT_EQ(storage::programFolder().rfind('/', 0), 0u) << "the running test's own folder";
}

TEST_F(FolderTest, FileExistsInFolderMatchesCaseAsTheCodePageDoes)
{
    // The entries cover what can stand at a name: plain, read-only and hidden files, folders, a
    // pipe, and links to a file, a folder, a pipe and nothing. The links name their targets
    // without a folder, so they lead to entries beside them.
    writeFile("История.txt", "");
    writeFile("ёлка.txt", "");
    writeFile("ro.txt", "");
    ::chmod(pathOf("ro.txt").c_str(), 0444);
    writeFile(".cfg", "");
    ::mkdir(pathOf("Папка.txt").c_str(), 0755);
    ::symlink("История.txt", pathOf("link.txt").c_str());
    ::symlink("Папка.txt", pathOf("link-dir.txt").c_str());
    ::symlink("gone.txt", pathOf("dangling.txt").c_str());
    ::mkfifo(pathOf("pipe.txt").c_str(), 0644);
    ::symlink("pipe.txt", pathOf("link-pipe.txt").c_str());
    ::mkdir(pathOf(".hidden.txt").c_str(), 0755);
    writeFile(".hidden-ro.txt", "");
    ::chmod(pathOf(".hidden-ro.txt").c_str(), 0444);

    struct Case {
        std::string path;
        bool exists;
    };
    // A regular file counts, directly or through a link, whatever its access mode or a leading
    // dot; the other entries do not. "Ёлка.txt" misses "ёлка.txt" because Ё is not folded, while
    // "ИСТОРИЯ.TXT" finds "История.txt".
    const Case cases[] = {
        {pathOf("История.txt"), true},
        {pathOf("ИСТОРИЯ.TXT"), true},
        {pathOf("история.txt"), true},
        {pathOf("ёлка.txt"), true},
        {pathOf("Ёлка.txt"), false},
        {pathOf("ro.txt"), true},
        {pathOf(".cfg"), true},
        {pathOf("Папка.txt"), false},
        {pathOf("link.txt"), true},
        {pathOf("link-dir.txt"), false},
        {pathOf("dangling.txt"), false},
        {pathOf("missing.txt"), false},
        {pathOf("no/История.txt"), false},
        {pathOf("pipe.txt"), false},
        {pathOf("link-pipe.txt"), false},
        {pathOf(".hidden-ro.txt"), true},
        {pathOf(".hidden.txt"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(storage::fileExistsInFolder(c.path), c.exists);
    }
}

TEST_F(FolderTest, FileExistsInFolderNeverChangesTheCurrentFolder)
{
    ::mkdir(pathOf("sub").c_str(), 0755);
    writeFile("sub/there.txt", "");
    char before[PATH_MAX];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    // Covers a search that finds nothing, one that finds its file and one whose folder is missing,
    // as each may leave by a different way.
    EXPECT_FALSE(storage::fileExistsInFolder(pathOf("sub/missing.txt")));
    EXPECT_TRUE(storage::fileExistsInFolder(pathOf("sub/there.txt")));
    EXPECT_FALSE(storage::fileExistsInFolder(pathOf("gone/missing.txt")));
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, before);
}

TEST_F(FolderTest, LoadSplitsDecodesAndStopsAtNul)
{
    struct Case {
        std::string bytes;
        Lines lines;
    };
    // Fills one read of the file exactly, so the text put after it starts in the second piece.
    const std::string piece(storage::FilePieceBytes, 'a');
    // CR, LF and CR LF each end a line. The end of the last line adds no empty one, but a second
    // end after it does. Byte 0x98 has no letter in Windows-1251 and is read as U+0098. In the
    // last case the first piece gives just "x", which the next piece continues to "xyz".
    const Case cases[] = {
        {"", {}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\n\r\n", {"a", "b", "c", ""}},
        {"\xC8\xE3\xF0\xEE\xEA \xA8\xB8 \x98", {"Игрок Ёё \xC2\x98"}},
        {std::string("ab\0cd\r\nef", 9), {"ab"}},
        // A NUL drops the rest of its piece only; the next piece is read whole.
        {std::string("x\0", 2) + piece.substr(2) + "yz\r\nq", {"xyz", "q"}},
    };
    for (const Case& c : cases) {
        writeFile("f.txt", c.bytes);
        // The old entry shows that loading replaces the list instead of adding to it.
        Lines list{"old"};
        EXPECT_TRUE(storage::loadTextFile(list, pathOf("f.txt")));
        EXPECT_EQ(list, c.lines) << testing::PrintToString(c.bytes.substr(0, 40));
    }
}

TEST_F(FolderTest, LoadOfAMissingFileEmptiesTheList)
{
    Lines list{"old"};
    // A missing file fails and clears the list, unlike a file that exists but cannot be read,
    // which leaves the list alone. There is no point in waiting for it, so no pause is made.
    EXPECT_FALSE(storage::loadTextFile(list, pathOf("missing.txt")));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(pauses.empty());
}

TEST_F(FolderTest, LoadOfAFileHeldExclusivelyRetriesThenKeepsTheList)
{
    writeFile("f.txt", "new\r\n");
    Holder holder(pathOf("f.txt"), LOCK_EX);
    Lines list{"old"};
    EXPECT_FALSE(storage::loadTextFile(list, pathOf("f.txt")));
    EXPECT_EQ(list, Lines{"old"});
    // The load gives up after 300 pauses, and a caller's list is still what it was before.
    EXPECT_EQ(pauses.size(), 300u);
}

TEST_F(FolderTest, SaveWritesCodePageBytesOneLineEachWithCrLf)
{
    struct Case {
        Lines lines;
        std::string bytes;
    };
    // CR, LF and NUL inside a line become one space each, so "g\r\nh" gets two and a list entry
    // stays one line in the file. A character outside the code page becomes one question mark. The
    // 70000 letters check that a long line is not cut.
    const Case cases[] = {
        {{}, ""},
        {{"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {{"Игрок Ёё №"}, "\xC8\xE3\xF0\xEE\xEA \xA8\xB8 \xB9\r\n"},
        {{"a\rb", "c\nd", std::string("e\0f", 3), "g\r\nh"}, "a b\r\nc d\r\ne f\r\ng  h\r\n"},
        {{"日本 ok"}, "?? ok\r\n"},
        {{std::string(70000, 'x')}, std::string(70000, 'x') + "\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(storage::saveTextFile(listOf(c.lines), pathOf("f.txt")));
        EXPECT_EQ(bytesOf("f.txt"), c.bytes);
        // Each case saves over the file of the one before, so replacing is checked as well as
        // creating.
        EXPECT_EQ(entryNames(), Lines{"f.txt"}) << "no temporary file is left behind";
    }
}

TEST_F(FolderTest, LoadThenSaveEndsEveryLineWithCrLf)
{
    writeFile("f.txt", "a\rb\nc");
    Lines list;
    ASSERT_TRUE(storage::loadTextFile(list, pathOf("f.txt")));
    ASSERT_TRUE(storage::saveTextFile(list, pathOf("f.txt")));
    // The mixed ends are not kept, and the last line gains an end it did not have.
    EXPECT_EQ(bytesOf("f.txt"), "a\r\nb\r\nc\r\n");
}

TEST_F(FolderTest, SaveKeepsTheFilesAccessMode)
{
    writeFile("f.txt", "old\r\n");
    ::chmod(pathOf("f.txt").c_str(), 0640);
    ASSERT_TRUE(storage::saveTextFile(listOf({"new"}), pathOf("f.txt")));
    struct stat st {};
    ASSERT_EQ(::stat(pathOf("f.txt").c_str(), &st), 0);
    // The mask takes in the set-id and sticky bits, so none of them may appear either.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A player's copy started once by root, and a player saving a file that
// another owns and lets them write: neither takes the file from its owner.
TEST_F(FolderTest, SaveKeepsTheFilesOwnerOrRewritesItInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "owning files as another user needs root";
    // Numeric ids need no entry in the user database, so the test also runs on a system without
    // such an account.
    constexpr uid_t Nobody = 65534;
    constexpr gid_t NoGroup = 65534;
    const auto ownerOf = [&](const char* name) {
        struct stat st {};
        EXPECT_EQ(::stat(pathOf(name).c_str(), &st), 0);
        return std::make_tuple(st.st_uid, st.st_gid, st.st_mode & 07777);
    };

    writeFile("player.txt", "old\r\n");
    ASSERT_EQ(::chown(pathOf("player.txt").c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(::chmod(pathOf("player.txt").c_str(), 0640), 0);
    // Root can hand the new file to its old owner, so owner, group and mode must all come through
    // the save.
    ASSERT_TRUE(storage::saveTextFile(listOf({"new"}), pathOf("player.txt")));
    EXPECT_EQ(ownerOf("player.txt"), std::make_tuple(Nobody, NoGroup, 0640u));
    EXPECT_EQ(bytesOf("player.txt"), "new\r\n");

    writeFile("shared.txt", "old\r\n");
    ASSERT_EQ(::chmod(pathOf("shared.txt").c_str(), 0666), 0);
    // The child may create files in this folder, so a temporary file is possible, but as an
    // ordinary user it cannot give that file to root. Keeping the owner leaves it one way: writing
    // into the existing file.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group. The child leaves through _exit so that it does not run on into the test
        // framework's own code.
        const bool dropped = ::setgid(NoGroup) == 0 && ::setuid(Nobody) == 0;
        ::_exit(dropped && storage::saveTextFile(listOf({"new"}), pathOf("shared.txt")) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Still root's file after a save by another user.
    EXPECT_EQ(ownerOf("shared.txt"), std::make_tuple(uid_t{0}, gid_t{0}, 0666u));
    EXPECT_EQ(bytesOf("shared.txt"), "new\r\n");
    EXPECT_EQ(storage_test::entriesIn(folder), 2u) << "no new file is left behind";
}

TEST_F(FolderTest, SaveThatCannotWriteSaysSoAndLeavesTheOldFile)
{
    writeFile("held.txt", "old\r\n");
    writeFile("read.txt", "old\r\n");
    writeFile("ro.txt", "old\r\n");
    ::chmod(pathOf("ro.txt").c_str(), 0444);
    ::mkdir(pathOf("dir.txt").c_str(), 0755);
    // A save needs the file to itself, so a shared lock stops it just as an exclusive one does.
    Holder exclusive(pathOf("held.txt"), LOCK_EX);
    Holder reader(pathOf("read.txt"), LOCK_SH);

    // Another copy's hold is waited out; what waiting cannot mend fails at once.
    const struct {
        const char* name;
        std::size_t pauses;
    } cases[] = {{"held.txt", 300}, {"read.txt", 300}, {"ro.txt", 0}};
    for (const auto& c : cases) {
        // The count starts anew for each file, so 300 is the wait for one save.
        pauses.clear();
        EXPECT_FALSE(storage::saveTextFile(listOf({"new"}), pathOf(c.name))) << c.name;
        EXPECT_EQ(bytesOf(c.name), "old\r\n") << c.name;
        EXPECT_EQ(pauses.size(), c.pauses) << c.name;
    }
    pauses.clear();
    // A folder at the name and a missing parent folder are failures that waiting would not change.
    EXPECT_FALSE(storage::saveTextFile(listOf({"new"}), pathOf("dir.txt")));
    EXPECT_FALSE(storage::saveTextFile(listOf({"new"}), pathOf("no/f.txt")));
    EXPECT_TRUE(pauses.empty());
    // The four are held.txt, read.txt, ro.txt and dir.txt.
    EXPECT_EQ(entryNames().size(), 4u) << "no temporary file is left behind";
    // Told once a run, with the path and the reason.
    ASSERT_EQ(reports.size(), 1u);
    // Five saves failed, and the single report is about the first of them. EWOULDBLOCK is what a
    // lock that does not wait gives when another holds the file.
    EXPECT_NE(reports[0].find(pathOf("held.txt")), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find(platform::errorText(EWOULDBLOCK)), std::string::npos) << reports[0];
}

TEST_F(FolderTest, AReadErrorIsAFailedLoadThatKeepsTheList)
{
    // Reads of /proc/self/mem at its start fail with EIO: nothing is mapped at address 0.
    ASSERT_EQ(::symlink("/proc/self/mem", pathOf("f.txt").c_str()), 0);
    Lines list{"old"};
    EXPECT_FALSE(storage::loadTextFile(list, pathOf("f.txt")));
    EXPECT_EQ(list, Lines{"old"});
    // A read error is not taken for another copy's hold, so it is not tried again.
    EXPECT_TRUE(pauses.empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(pathOf("f.txt")), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find(platform::errorText(EIO)), std::string::npos) << reports[0];
}

TEST_F(FolderTest, AFileLargerThanATextFileCanBeIsAFailedLoadThatKeepsTheList)
{
    struct Case {
        const char* name;
        long long bytes;
        bool loads;
    };
    // The limit itself is still allowed: a file of exactly that many bytes loads and one more byte
    // fails.
    const Case cases[] = {
        {"at the limit", storage::MaxTextFileBytes, true},
        {"one byte over", storage::MaxTextFileBytes + 1, false},
        {"4 GiB, sparse", 4LL << 30, false},
    };
    // Lines of a thousand bytes, each ended by CR LF.
    const std::string line = std::string(998, 'x') + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetReports();
        std::string bytes;
        // Whole lines are added while they fit, and the resize below fills the remainder with x.
        // For 16777216 bytes that is 16777 lines and a last one of 216 letters.
        while (static_cast<long long>(bytes.size() + line.size()) <= std::min(c.bytes, storage::MaxTextFileBytes))
            bytes += line;
        bytes.resize(static_cast<std::size_t>(std::min(c.bytes, storage::MaxTextFileBytes)), 'x');
        writeFile("f.txt", bytes);
        // Lengthens the file to its full size without writing the rest, so the 4 GiB case takes
        // almost no disk space. At the limit the size is already right and nothing changes.
        ASSERT_EQ(::truncate(pathOf("f.txt").c_str(), c.bytes), 0);
        Lines list{"old"};
        EXPECT_EQ(storage::loadTextFile(list, pathOf("f.txt")), c.loads);
        if (c.loads) {
            // The division rounds up for the unfinished last line: (16777216 + 999) / 1000 is
            // 16778.
            EXPECT_EQ(list.size(), static_cast<std::size_t>((c.bytes + 999) / 1000));
            EXPECT_TRUE(reports.empty());
        } else {
            EXPECT_EQ(list, Lines{"old"});
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_NE(reports[0].find("больше 16777216 байт"), std::string::npos) << reports[0];
        }
    }
}

TEST_F(FolderTest, LinesReadPieceByPieceAreTheLinesOfTheWholeText)
{
    // Every line end, and a CR LF split between two pieces of the file.
    std::string bytes = std::string(storage::FilePieceBytes - 1, 'a') + "\r\nb\rc\n\nd\r";
    bytes += std::string(storage::FilePieceBytes, 'e') + "\0ignored";
    writeFile("f.txt", bytes);
    Lines visited;
    ASSERT_TRUE(storage::readTextLines(pathOf("f.txt"), [&](std::string&& line) { visited.push_back(line); }));
    Lines loaded;
    ASSERT_TRUE(storage::loadTextFile(loaded, pathOf("f.txt")));
    const std::string wholeText = bytes.substr(0, bytes.find('\0'));
    EXPECT_EQ(visited, platform::splitLines(wholeText));
    EXPECT_EQ(loaded, visited);
    // The six are the long run of a, then b, c, an empty line, d and the long run of e. Treating
    // the split CR LF as two ends would give one empty line more.
    EXPECT_EQ(visited.size(), 6u);
}

TEST_F(FolderTest, AFailedSaveNeverDeletesAFileAnotherCopyJustWrote)
{
    // This save makes the file; before it holds it, another copy's save puts
    // its whole file there. This save then fails, and the other's file stays.
    int opens = 0;
    {
        // The callback runs before each hold is taken. Only its first call puts the other file
        // there, so further tries of the same save find that file and not another new one.
        const platform::ScopedBeforeHold otherSave([&](const std::string& path) {
            if (opens++ == 0) {
                writeFile("theirs", "theirs\r\n");
                // A rename swaps in a different file under the same name, as another copy's save
                // does; writing into the existing one would not show the mix-up.
                ASSERT_EQ(::rename(pathOf("theirs").c_str(), path.c_str()), 0);
            }
        });
        // Room for the other's file, not for this one's.
        FileSizeLimit limit(20);
        EXPECT_FALSE(storage::saveTextFile(listOf({std::string(100, 'm')}), pathOf("f.txt")));
    }
    EXPECT_EQ(bytesOf("f.txt"), "theirs\r\n");
    EXPECT_EQ(entryNames(), Lines{"f.txt"});
}

// Runs body in a child process that cannot write into folders it does not
// own (root gives up its power for it) and returns the child's exit status.
int asOrdinaryUser(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Status 99 marks a child that could not give up root's rights, so it is not mistaken for
        // a failed save.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which no caller expects as a result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FolderTest, AFolderThatTakesNoNewFileHasItsFileRewrittenInPlace)
{
    // The ordinary user must be able to pass through this folder to reach the one inside it.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(pathOf("ro").c_str(), 0755), 0);
    const std::string old = "old\r\n";
    struct Case {
        const char* name;
        mode_t mode;
        rlim_t sizeLimit;  // 0: none
        bool saved;
        std::string after;
    };
    // The new text is 12 bytes and the old one 5. With a limit of 5 the rewrite stops part way,
    // yet there is room to put the old text back.
    const Case cases[] = {
        {"writable.txt", 0666, 0, true, "new\r\nlines\r\n"},
        {"read-only.txt", 0444, 0, false, old},
        // The disk takes only as much as the old text: it comes back whole.
        {"full.txt", 0666, old.size(), false, old},
    };
    // The files are made while the folder still takes new entries; it is closed to them right
    // after this loop.
    for (const Case& c : cases) {
        writeFile(std::string("ro/") + c.name, old);
        ASSERT_EQ(::chmod(pathOf(std::string("ro/") + c.name).c_str(), c.mode), 0);
    }
    ASSERT_EQ(::chmod(pathOf("ro").c_str(), 0555), 0);
    for (const Case& c : cases) {
        const std::string path = pathOf(std::string("ro/") + c.name);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        // The save runs in a child, so neither the dropped rights nor the size limit reach this
        // process.
        const int status = asOrdinaryUser([&] {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit = std::make_unique<FileSizeLimit>(c.sizeLimit);
            return storage::saveTextFile(listOf({"new", "lines"}), path) ? 0 : 1;
        });
        EXPECT_EQ(status, c.saved ? 0 : 1) << c.name;
        EXPECT_EQ(bytesOf(std::string("ro/") + c.name), c.after) << c.name;
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // The same inode means the same file: a save through a temporary file and a rename would
        // have given a new one.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name << ": rewritten in place, not replaced";
    }
    // The folder must be writable again before its entries can be removed.
    ASSERT_EQ(::chmod(pathOf("ro").c_str(), 0755), 0);
    EXPECT_EQ(storage_test::entriesIn(pathOf("ro")), 3u) << "no temporary file is left behind";
}

TEST_F(FolderTest, AppendAddsOneLineAtTheEndAndKeepsEveryOldByte)
{
    struct Case {
        std::optional<std::string> before;
        std::string line;
        std::string after;
    };
    const std::string big = std::string(200000, 'z') + std::string("\0", 1) + "tail";
    // A missing line end is added before the new line, and a CR or LF alone already counts as one.
    // A NUL does not, so "a\r\n\0" gets a CR LF first. Old bytes are never decoded, which is why
    // 0x98 and 0xFF come back unchanged; the new line is encoded with the same replacements as in
    // a save.
    const Case cases[] = {
        {std::nullopt, "line", "line\r\n"},
        {"", "line", "line\r\n"},
        {"a\r\n", "line", "a\r\nline\r\n"},
        {"a", "line", "a\r\nline\r\n"},
        {"a\r", "line", "a\rline\r\n"},
        {"a\n", "line", "a\nline\r\n"},
        {std::string("a\0b", 3), "line", std::string("a\0b", 3) + "\r\nline\r\n"},
        {std::string("a\r\n\0", 4), "line", std::string("a\r\n\0", 4) + "\r\nline\r\n"},
        {big, "line", big + "\r\nline\r\n"},
        {"\x98\xFF\r\n", "Игрок", "\x98\xFF\r\n\xC8\xE3\xF0\xEE\xEA\r\n"},
        {"", std::string("a\rb\nc\0d", 7), "a b c d\r\n"},
        {"", "Zoë", "Zo?\r\n"},
    };
    // With the file removed first, a case without earlier content has the append create it.
    for (const Case& c : cases) {
        ::unlink(pathOf("h.txt").c_str());
        if (c.before)
            writeFile("h.txt", *c.before);
        storage::appendLine(pathOf("h.txt"), c.line);
        EXPECT_EQ(bytesOf("h.txt"), c.after) << testing::PrintToString(c.before.value_or("(missing)").substr(0, 20));
    }
}

TEST_F(FolderTest, AppendThatCannotOpenLosesTheLineAndNothingElse)
{
    writeFile("held.txt", "old");
    writeFile("ro.txt", "old");
    ::chmod(pathOf("ro.txt").c_str(), 0444);
    Holder holder(pathOf("held.txt"), LOCK_EX);
    ::mkdir(pathOf("dir.txt").c_str(), 0755);
    const struct {
        const char* name;
        std::size_t pauses;
    } cases[] = {{"held.txt", 300}, {"ro.txt", 0}};
    // appendLine gives no result to check, so the failure is read from the unchanged bytes, the
    // pauses and the report.
    for (const auto& c : cases) {
        pauses.clear();
        storage::appendLine(pathOf(c.name), "line");
        EXPECT_EQ(bytesOf(c.name), "old") << c.name;
        EXPECT_EQ(pauses.size(), c.pauses) << c.name;
    }
    ASSERT_EQ(reports.size(), 1u) << "told once a run";
    // The hold on the first file is what gets reported; the read-only file after it adds nothing.
    EXPECT_NE(reports[0].find(pathOf("held.txt")), std::string::npos) << reports[0];
    pauses.clear();
    storage::appendLine(pathOf("dir.txt"), "line");
    storage::appendLine(pathOf("no/h.txt"), "line");
    // The append does not make a missing folder in order to place its file.
    EXPECT_FALSE(platform::entryExists(pathOf("no")));
    EXPECT_TRUE(pauses.empty()) << "a folder in the way is no reason to wait";
}

TEST_F(FolderTest, AWriteCutShortLeavesNoPartOfTheNewText)
{
    const std::string line = "   Поражение! 523 миллисекунд!";
    // The first text already ends its line. The second does not, so there the append has to write
    // a CR LF first and may be stopped between the two.
    for (const std::string old : {"Player :> 01.02.2024 10:15:07\r\n", "a"}) {
        writeFile("h.txt", old);
        writeFile("s.txt", old);
        {
            // One byte more than the old text: 32 for the 31 bytes of the first case. A single new
            // byte can reach the history file before the write fails, and the append has to take
            // it back. The limit ends with this block, before the files are checked.
            FileSizeLimit limit(old.size() + 1);
            storage::appendLine(pathOf("h.txt"), line);
            EXPECT_FALSE(storage::saveTextFile(listOf({line, line}), pathOf("s.txt")));
        }
        EXPECT_EQ(bytesOf("h.txt"), old);
        EXPECT_EQ(bytesOf("s.txt"), old);
        EXPECT_EQ(entryNames().size(), 2u) << "no temporary file is left behind";
    }
}

}  // namespace
