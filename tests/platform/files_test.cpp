#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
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
    std::optional<platform::ScopedRetryPause> retryPause{std::in_place, [this](int ms) { pauses.push_back(ms); }};
};

// Another holder of the file, as a second process would be.
struct Holder {
    Holder(const std::string& path, int mode) : fd(::open(path.c_str(), O_RDONLY)) { EXPECT_EQ(::flock(fd, mode), 0); }
    ~Holder() { ::close(fd); }
    int fd;
};

// The three ways the program opens a file under a hold.
struct Opener {
    const char* name;
    int (*open)(const std::string&);
};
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
        const bool expected[] = {c.shared, c.exclusive, c.append};
        for (int i = 0; i < 3; ++i) {
            const int fd = Openers[i].open(path("f"));
            EXPECT_EQ(fd != platform::InvalidFile, expected[i]) << Openers[i].name << " held " << c.held;
            platform::closeFile(fd);
        }
    }
}

TEST(SplitPath, FolderAndNameAtTheLastSlash)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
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

    const int reader = platform::openSharedForReading(path("ro"));
    EXPECT_NE(reader, platform::InvalidFile);
    platform::closeFile(reader);
    for (const char* name : {"ro", "dir", "fifo"}) {
        EXPECT_EQ(platform::createOrOpenExclusive(path(name)), platform::InvalidFile) << name;
        EXPECT_EQ(platform::openForAppending(path(name)), platform::InvalidFile) << name;
    }
    // A pipe without a writer must not stall the reader either.
    EXPECT_EQ(platform::openSharedForReading(path("fifo")), platform::InvalidFile);
}

TEST_F(FilesTest, CreatingExclusivelyKeepsTheContentAndNewOnlyCreatesNew)
{
    write("f", "content");
    const int fd = platform::createOrOpenExclusive(path("f"));
    ASSERT_NE(fd, platform::InvalidFile);
    EXPECT_EQ(platform::sizeOfFile(fd), 7);
    platform::closeFile(fd);

    ::mkdir(path("dir").c_str(), 0755);
    ::symlink("nowhere", path("dangling").c_str());
    for (const char* name : {"f", "dir", "dangling"})
        EXPECT_EQ(platform::createNewFile(path(name)), platform::InvalidFile) << name;
    const int created = platform::createNewFile(path("new"));
    EXPECT_NE(created, platform::InvalidFile);
    platform::closeFile(created);
    EXPECT_TRUE(platform::entryExists(path("new")));
    EXPECT_TRUE(platform::entryExists(path("dangling")));
}

std::string content(int fd)
{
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
            if (opens++ == 0) {
                write("new", "new");
                ASSERT_EQ(::rename(path("new").c_str(), heldPath.c_str()), 0);
            }
        });
        const int fd = opener.open(path("f"));
        ASSERT_NE(fd, platform::InvalidFile) << opener.name;
        EXPECT_EQ(opens, 2) << opener.name;
        EXPECT_EQ(content(fd), "new") << opener.name;
        platform::closeFile(fd);
    }
}

TEST_F(FilesTest, WhetherTheFileWasMadeIsDecidedUnderTheHold)
{
    bool created = false;
    int fd = platform::createOrOpenExclusive(path("a"), &created);
    EXPECT_TRUE(created);
    platform::closeFile(fd);
    fd = platform::createOrOpenExclusive(path("a"), &created);
    EXPECT_FALSE(created);
    platform::closeFile(fd);

    // Made here, then replaced by another copy's whole file before the hold:
    // the file at the path is the other's, and a failure here must not delete it.
    int opens = 0;
    const platform::ScopedBeforeHold otherSave([&](const std::string& heldPath) {
        if (opens++ == 0) {
            write("theirs", "theirs");
            ASSERT_EQ(::rename(path("theirs").c_str(), heldPath.c_str()), 0);
        }
    });
    fd = platform::createOrOpenExclusive(path("b"), &created);
    ASSERT_NE(fd, platform::InvalidFile);
    EXPECT_FALSE(created);
    EXPECT_EQ(content(fd), "theirs");
    platform::closeFile(fd);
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
        {"to-nowhere", "missing/gone", false, "a symbolic link that leads nowhere"},
        {"to-dir", "dir", false, "a folder, not a file"},
        {"to-fifo", "fifo", false, "a named pipe, not a file"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(::symlink(c.to, path(c.link).c_str()), 0);
        EXPECT_EQ(platform::notAFile(path(c.link)), c.kind) << c.link;

        // Read and appended through; a pipe must not stall either.
        const int reader = platform::openSharedForReading(path(c.link));
        EXPECT_EQ(reader != platform::InvalidFile, c.aFile) << c.link;
        if (reader != platform::InvalidFile) {
            EXPECT_EQ(content(reader), "content");
        }
        platform::closeFile(reader);
        const int appender = platform::openForAppending(path(c.link));
        EXPECT_EQ(appender != platform::InvalidFile, c.aFile) << c.link;
        platform::closeFile(appender);

        // A save replaces the file behind the link; the link itself is never opened to write.
        const std::optional<std::string> behind = platform::fileBehindPath(path(c.link));
        EXPECT_EQ(behind.has_value(), std::string(c.to) != "missing/gone") << c.link;
        EXPECT_EQ(platform::createOrOpenExclusive(path(c.link)), platform::InvalidFile) << c.link;
        if (c.aFile) {
            char* real = ::realpath(path("target").c_str(), nullptr);
            EXPECT_EQ(behind, std::string(real));
            std::free(real);
        }
    }
    EXPECT_FALSE(platform::entryExists(path("missing"))) << "nothing is made through a link to nowhere";
    EXPECT_EQ(platform::fileBehindPath(path("target")), path("target"));
    EXPECT_EQ(platform::fileBehindPath(path("absent")), path("absent"));
}

TEST_F(FilesTest, NoFileIsMadeDirectlyInTheRootByAccident)
{
    // An unknown folder joined with a name gives "/name".
    const std::string stray = "/tirzelya-stray-" + std::to_string(::getpid()) + ".txt";
    EXPECT_EQ(platform::createNewFile(stray), platform::InvalidFile);
    EXPECT_EQ(platform::openForAppending(stray), platform::InvalidFile);
    EXPECT_EQ(platform::createOrOpenExclusive(stray), platform::InvalidFile);
    EXPECT_FALSE(platform::entryExists(stray));
    EXPECT_TRUE(pauses.empty());
}

TEST_F(FilesTest, RetriesThreeHundredTimesWithShortRandomPauses)
{
    platform::seedRandom(7);
    int attempts = 0;
    EXPECT_EQ(platform::openWithRetries([&] {
                  ++attempts;
                  return platform::InvalidFile;
              }),
              platform::InvalidFile);
    EXPECT_EQ(attempts, 300);
    ASSERT_EQ(pauses.size(), 300u);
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
    retryPause.emplace([&](int) {
        pauses.push_back(0);
        if (pauses.size() == 4)
            holder.reset();
    });
    const int fd = platform::openWithRetries([&] { return platform::openSharedForReading(path("f")); });
    EXPECT_NE(fd, platform::InvalidFile);
    EXPECT_EQ(pauses.size(), 4u);
    platform::closeFile(fd);
}

}  // namespace
