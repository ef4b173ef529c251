/*
 * Tests how files are opened, held with flock, created and retried, using real files in a
 * temporary folder. Another holder is played by a second open of the same file, and another
 * program's save by a hook that runs between an open and its hold. Waiting is replaced by a
 * recorder, so the retry tests run without delay and can count the pauses.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QTemporaryDir>

#include "platform/files.h"
#include "platform/random.h"

namespace {

class FilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    QTemporaryDir dir;
    std::string folder;
    std::vector<int> pauses;
    // Declared after pauses, which its callback fills, so it is destroyed first. It is optional so
    // that a test can put its own pause in its place.
    std::optional<platform::ScopedRetryPause> retryPause{std::in_place, [this](int ms) { pauses.push_back(ms); }};
};

// Another holder of the file, as a second process would be.
struct Holder {
    // A flock hold belongs to the open file, not to the process, so this separate open conflicts
    // with the tested ones just as another process would. The call waits if the file is already
    // held, so take it only while no conflicting hold exists.
    Holder(const std::string& path, int mode) : file(::open(path.c_str(), O_RDONLY))
    {
        EXPECT_EQ(::flock(file.get(), mode), 0);
    }
    platform::FileHandle file;
};

// The three ways the program opens a file under a hold.
struct Opener {
    const char* name;
    platform::FileHandle (*open)(const std::string&);
};
// The exclusive opener has a further parameter with a default, which a function pointer can't
// carry, hence the lambda.
const Opener Openers[] = {
    {"shared", platform::openSharedForReading},
    {"exclusive", [](const std::string& path) { return platform::createOrOpenExclusive(path); }},
    {"append", platform::openForAppending},
};

TEST_F(FilesTest, HoldsOfAnotherKeepOutWhatTheyMust)
{
    struct Case {
        int held;  // 0: nobody holds the file
        bool shared, exclusive, append;
    };
    // Shared holds get along only with each other. Appending fails under LOCK_SH, so it needs the
    // file to itself just as the exclusive opener does.
    const Case cases[] = {
        {0, true, true, true},
        {LOCK_SH, true, false, false},
        {LOCK_EX, false, false, false},
    };
    write("f", "content");
    for (const Case& c : cases) {
        std::unique_ptr<Holder> holder;
        if (c.held)
            holder = std::make_unique<Holder>(path("f"), c.held);
        // The order must be that of Openers, as both are read with the same index.
        const bool expected[] = {c.shared, c.exclusive, c.append};
        for (int i = 0; i < 3; ++i) {
            const platform::FileHandle fd = Openers[i].open(path("f"));
            EXPECT_EQ(fd.valid(), expected[i]) << Openers[i].name << " held " << c.held;
        }
    }
}

TEST_F(FilesTest, AHandleHasOneOwnerAndItsHoldEndsWithIt)
{
    write("f", "content");
    platform::FileHandle first = platform::createOrOpenExclusive(path("f"));
    ASSERT_TRUE(first.valid());
    const int descriptor = first.get();
    platform::FileHandle second = std::move(first);
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.get(), descriptor);
    EXPECT_FALSE(platform::openSharedForReading(path("f")).valid()) << "the hold moved along";

    // Closing leaves errno as it was: a failure is told after its file is gone.
    errno = ENOSPC;
    second.reset();
    EXPECT_EQ(errno, ENOSPC);
    // This must come before the next open, which could be given the same descriptor number and
    // make it look still open.
    EXPECT_EQ(::fcntl(descriptor, F_GETFD), -1) << "closed";
    EXPECT_TRUE(platform::openSharedForReading(path("f")).valid()) << "the hold ended with the handle";

    platform::FileHandle released = platform::createOrOpenExclusive(path("f"));
    const platform::FileHandle owner(released.release());
    EXPECT_FALSE(released.valid());
    EXPECT_NE(::fcntl(owner.get(), F_GETFD), -1) << "still open, now the new owner's";
}

TEST(SplitPath, FolderAndNameAtTheLastSlash)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    // Folder, slash and name joined give the same place again: an empty folder stands for a file
    // in the root, and "." for a path without a slash. Only the last slash is dropped, so
    // "//tirzelya" keeps "/" as its folder.
    const Case cases[] = {
        {"/home/игрок/Программа.ini", "/home/игрок", "Программа.ini"},
        {"/a.b/file", "/a.b", "file"},
        {"/x/", "/x", ""},
        {"/tirzelya", "", "tirzelya"},
        {"//tirzelya", "/", "tirzelya"},
        {"file.txt", ".", "file.txt"},
        // Bytes, not text: a backslash and bytes that are not UTF-8 are part of a name.
        {"/tmp/\xff\xfe\\dir/a\\b", "/tmp/\xff\xfe\\dir", "a\\b"},
    };
    for (const Case& c : cases) {
        const platform::PathParts parts = platform::splitPath(c.path);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
    }
}

TEST_F(FilesTest, ReadOnlyFilesAndOtherKindsAreNotWritten)
{
    write("ro", "x");
    ::chmod(path("ro").c_str(), 0444);
    ::mkdir(path("dir").c_str(), 0755);
    ::mkfifo(path("fifo").c_str(), 0644);

    EXPECT_TRUE(platform::openSharedForReading(path("ro")).valid());
    for (const char* name : {"ro", "dir", "fifo"}) {
        EXPECT_FALSE(platform::createOrOpenExclusive(path(name)).valid()) << name;
        EXPECT_FALSE(platform::openForAppending(path(name)).valid()) << name;
    }
    // A pipe without a writer must not stall the reader either.
    EXPECT_FALSE(platform::openSharedForReading(path("fifo")).valid());
}

TEST_F(FilesTest, CreatingExclusivelyKeepsTheContentAndNewOnlyCreatesNew)
{
    write("f", "content");
    {
        const platform::FileHandle fd = platform::createOrOpenExclusive(path("f"));
        ASSERT_TRUE(fd.valid());
        // All 7 bytes of "content" are still there, so opening did not truncate the file.
        EXPECT_EQ(platform::sizeOfFile(fd), 7);
    }

    ::mkdir(path("dir").c_str(), 0755);
    ::symlink("nowhere", path("dangling").c_str());
    // A link to nowhere counts as an existing entry: creating through it would make a file at its
    // target instead of at the given path.
    for (const char* name : {"f", "dir", "dangling"})
        EXPECT_FALSE(platform::createNewFile(path(name)).valid()) << name;
    EXPECT_TRUE(platform::createNewFile(path("new")).valid());
    EXPECT_TRUE(platform::entryExists(path("new")));
    EXPECT_TRUE(platform::entryExists(path("dangling")));
}

std::string content(const platform::FileHandle& fd)
{
    // A negative size would turn into a huge unsigned length, so it is raised to 0 first.
    std::string bytes(static_cast<std::size_t>(std::max(platform::sizeOfFile(fd), 0LL)), '\0');
    EXPECT_TRUE(platform::readExactlyAt(fd, 0, bytes.data(), bytes.size()));
    return bytes;
}

TEST_F(FilesTest, AHoldIsOnTheFileNowAtThePath)
{
    for (const Opener& opener : Openers) {
        write("f", "old");
        // Another copy's save puts a new file at the path between this
        // open and its hold; the hold on the old one would protect nothing.
        int opens = 0;
        const platform::ScopedBeforeHold otherSave([&](const std::string& heldPath) {
            // Only the first open is disturbed. Replacing the file every time would make each new
            // hold outdated again.
            if (opens++ == 0) {
                write("new", "new");
                ASSERT_EQ(::rename(path("new").c_str(), heldPath.c_str()), 0);
            }
        });
        const platform::FileHandle fd = opener.open(path("f"));
        ASSERT_TRUE(fd.valid()) << opener.name;
        // The first open got the old file and was given up after the hold; the second got the file
        // now at the path.
        EXPECT_EQ(opens, 2) << opener.name;
        EXPECT_EQ(content(fd), "new") << opener.name;
    }
}

TEST_F(FilesTest, WhetherTheFileWasMadeIsDecidedUnderTheHold)
{
    bool created = false;
    platform::FileHandle fd = platform::createOrOpenExclusive(path("a"), &created);
    EXPECT_TRUE(created);
    // The right side of the next assignment runs before fd lets go of its old file, so without
    // this reset the test's own hold would keep the second open out.
    fd.reset();
    fd = platform::createOrOpenExclusive(path("a"), &created);
    EXPECT_FALSE(created);
    fd.reset();

    // Made here, then replaced by another copy's whole file before the hold:
    // the file at the path is the other's, and a failure here must not delete it.
    int opens = 0;
    const platform::ScopedBeforeHold otherSave([&](const std::string& heldPath) {
        if (opens++ == 0) {
            write("theirs", "theirs");
            ASSERT_EQ(::rename(path("theirs").c_str(), heldPath.c_str()), 0);
        }
    });
    // created is true for a moment inside the call, when "b" is first made, but must tell about
    // the file finally held, which came from the rename.
    fd = platform::createOrOpenExclusive(path("b"), &created);
    ASSERT_TRUE(fd.valid());
    EXPECT_FALSE(created);
    EXPECT_EQ(content(fd), "theirs");
}

TEST_F(FilesTest, ALinkStandsForItsFileAndForNothingElse)
{
    write("target", "content");
    ::mkdir(path("dir").c_str(), 0755);
    ::mkfifo(path("fifo").c_str(), 0644);
    struct Case {
        const char* link;
        const char* to;
        bool aFile;
        const char* kind;  // what NotAFile says
    };
    const Case cases[] = {
        {"to-file", "target", true, ""},
        {"to-nowhere", "missing/gone", false, "символическая ссылка, ведущая в никуда"},
        {"to-dir", "dir", false, "папка, а не файл"},
        {"to-fifo", "fifo", false, "именованный канал, а не файл"},
    };
    for (const Case& c : cases) {
        // The targets are relative, so they are resolved from the link's own folder, not from the
        // working directory.
        ASSERT_EQ(::symlink(c.to, path(c.link).c_str()), 0);
        EXPECT_EQ(platform::notAFile(path(c.link)), c.kind) << c.link;

        // Read and appended through; a pipe must not stall either.
        {
            const platform::FileHandle reader = platform::openSharedForReading(path(c.link));
            EXPECT_EQ(reader.valid(), c.aFile) << c.link;
            if (reader.valid()) {
                EXPECT_EQ(content(reader), "content");
            }
        }
        EXPECT_EQ(platform::openForAppending(path(c.link)).valid(), c.aFile) << c.link;

        // A save replaces the file behind the link; the link itself is never opened to write.
        const std::optional<std::string> behind = platform::fileBehindPath(path(c.link));
        // A folder or a pipe behind the link still gives a path; only a link to nowhere gives
        // none. The kind of file is left to notAFile and the openers.
        EXPECT_EQ(behind.has_value(), std::string(c.to) != "missing/gone") << c.link;
        EXPECT_FALSE(platform::createOrOpenExclusive(path(c.link)).valid()) << c.link;
        if (c.aFile) {
            // The temporary folder may itself be reached through a link, so the expected path is
            // resolved too. With a null buffer realpath allocates the result, which must be freed.
            char* real = ::realpath(path("target").c_str(), nullptr);
            EXPECT_EQ(behind, std::string(real));
            std::free(real);
        }
    }
    EXPECT_FALSE(platform::entryExists(path("missing"))) << "nothing is made through a link to nowhere";
    // A path that is not a link comes back unchanged, whether or not a file is there.
    EXPECT_EQ(platform::fileBehindPath(path("target")), path("target"));
    EXPECT_EQ(platform::fileBehindPath(path("absent")), path("absent"));
}

TEST_F(FilesTest, NoFileIsMadeDirectlyInTheRootByAccident)
{
    // An unknown folder joined with a name gives "/name".
    const std::string stray = "/tirzelya-stray-" + std::to_string(::getpid()) + ".txt";
    EXPECT_FALSE(platform::createNewFile(stray).valid());
    EXPECT_FALSE(platform::openForAppending(stray).valid());
    EXPECT_FALSE(platform::createOrOpenExclusive(stray).valid());
    EXPECT_FALSE(platform::entryExists(stray));
    // The refusal comes at once: no retry was made for it.
    EXPECT_TRUE(pauses.empty());
}

TEST_F(FilesTest, RetriesThreeHundredTimesWithShortRandomPauses)
{
    platform::seedRandom(7);
    int attempts = 0;
    EXPECT_FALSE(platform::openWithRetries([&] {
                     ++attempts;
                     return platform::FileHandle();
                 }).valid());
    EXPECT_EQ(attempts, 300);
    // A pause follows every failed attempt, the last one included, so there are as many pauses as
    // attempts.
    ASSERT_EQ(pauses.size(), 300u);
    // One counter for each pause from 0 to 9 ms; 300 draws give about 30 for each, so an empty one
    // means a wrong range.
    std::vector<int> seen(10, 0);
    for (const int ms : pauses) {
        ASSERT_GE(ms, 0);
        ASSERT_LE(ms, 9);
        ++seen[static_cast<std::size_t>(ms)];
    }
    for (const int count : seen)
        EXPECT_GT(count, 0);
}

TEST_F(FilesTest, RetriesEndWhenTheOtherLetsGo)
{
    write("f", "content");
    auto holder = std::make_unique<Holder>(path("f"), LOCK_EX);
    retryPause.reset();
    // The callback uses the local holder by reference, so the retries must run within this test.
    retryPause.emplace([&](int) {
        pauses.push_back(0);
        if (pauses.size() == 4)
            holder.reset();
    });
    const platform::FileHandle fd =
        platform::openWithRetries([&] { return platform::openSharedForReading(path("f")); });
    EXPECT_TRUE(fd.valid());
    // Attempts one to four fail, the fourth pause frees the file and the fifth attempt succeeds
    // with no pause after it.
    EXPECT_EQ(pauses.size(), 4u);
}

}  // namespace
