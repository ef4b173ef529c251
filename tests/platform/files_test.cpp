#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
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
        platform::SetRetryPause([this](int ms) { pauses.push_back(ms); });
    }
    void TearDown() override { platform::SetRetryPause({}); }

    std::string Path(const std::string& name) const { return folder + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    QTemporaryDir dir;
    std::string folder;
    std::vector<int> pauses;
};

// Another holder of the file, as a second process would be.
struct Holder {
    Holder(const std::string& path, int mode) : fd(::open(path.c_str(), O_RDONLY)) { EXPECT_EQ(::flock(fd, mode), 0); }
    ~Holder() { ::close(fd); }
    int fd;
};

TEST_F(FilesTest, AttributeWordsFollowKindWritabilityAndLeadingDot)
{
    Write("plain", "x");
    Write("ro", "x");
    ::chmod(Path("ro").c_str(), 0444);
    Write(".hidden", "x");
    Write(".hro", "x");
    ::chmod(Path(".hro").c_str(), 0444);
    ::mkdir(Path("dir").c_str(), 0755);
    ::mkdir(Path(".hdir").c_str(), 0755);
    ::symlink("plain", Path("link").c_str());
    ::mkfifo(Path("fifo").c_str(), 0644);

    std::map<std::string, std::uint32_t> words;
    for (const platform::FolderEntry& e : platform::ScanFolder(folder))
        words[e.Name] = e.Attributes;

    EXPECT_EQ(words.at("plain"), 0x20u);
    EXPECT_EQ(words.at("ro"), 0x21u);
    EXPECT_EQ(words.at(".hidden"), 0x22u);
    EXPECT_EQ(words.at(".hro"), 0x23u);
    EXPECT_EQ(words.at("dir"), 0x10u);
    EXPECT_EQ(words.at(".hdir"), 0x12u);
    EXPECT_TRUE(words.at("link") & platform::faOther);
    EXPECT_TRUE(words.at("fifo") & platform::faOther);
    EXPECT_TRUE(platform::ScanFolder(Path("missing")).empty());
}

TEST_F(FilesTest, HoldsOfAnotherKeepOutWhatTheyMust)
{
    struct Opener {
        const char* name;
        int (*open)(const std::string&);
    };
    const Opener openers[] = {
        {"shared", platform::FileOpenShared},
        {"exclusive", platform::FileCreateExclusive},
        {"append", platform::FileOpenAppend},
    };
    struct Case {
        int held;  // 0: nobody holds the file
        bool shared, exclusive, append;
    };
    const Case cases[] = {
        {0, true, true, true},
        {LOCK_SH, true, false, false},
        {LOCK_EX, false, false, false},
    };
    Write("f", "content");
    for (const Case& c : cases) {
        std::unique_ptr<Holder> holder;
        if (c.held)
            holder = std::make_unique<Holder>(Path("f"), c.held);
        const bool expected[] = {c.shared, c.exclusive, c.append};
        for (int i = 0; i < 3; ++i) {
            const int fd = openers[i].open(Path("f"));
            EXPECT_EQ(fd != platform::InvalidFile, expected[i]) << openers[i].name << " held " << c.held;
            platform::FileClose(fd);
        }
    }
}

TEST_F(FilesTest, ReadOnlyFilesAndOtherKindsAreNotWritten)
{
    Write("ro", "x");
    ::chmod(Path("ro").c_str(), 0444);
    ::mkdir(Path("dir").c_str(), 0755);
    ::mkfifo(Path("fifo").c_str(), 0644);

    const int reader = platform::FileOpenShared(Path("ro"));
    EXPECT_NE(reader, platform::InvalidFile);
    platform::FileClose(reader);
    for (const char* name : {"ro", "dir", "fifo"}) {
        EXPECT_EQ(platform::FileCreateExclusive(Path(name)), platform::InvalidFile) << name;
        EXPECT_EQ(platform::FileOpenAppend(Path(name)), platform::InvalidFile) << name;
    }
    // A pipe without a writer must not stall the reader either.
    EXPECT_EQ(platform::FileOpenShared(Path("fifo")), platform::InvalidFile);
}

TEST_F(FilesTest, CreatingExclusivelyKeepsTheContentAndNewOnlyCreatesNew)
{
    Write("f", "content");
    const int fd = platform::FileCreateExclusive(Path("f"));
    ASSERT_NE(fd, platform::InvalidFile);
    EXPECT_EQ(platform::FileSize(fd), 7);
    platform::FileClose(fd);

    ::mkdir(Path("dir").c_str(), 0755);
    ::symlink("nowhere", Path("dangling").c_str());
    for (const char* name : {"f", "dir", "dangling"})
        EXPECT_EQ(platform::FileCreateNew(Path(name)), platform::InvalidFile) << name;
    const int created = platform::FileCreateNew(Path("new"));
    EXPECT_NE(created, platform::InvalidFile);
    platform::FileClose(created);
    EXPECT_TRUE(platform::EntryExists(Path("new")));
    EXPECT_TRUE(platform::EntryExists(Path("dangling")));
}

TEST_F(FilesTest, RetriesThreeHundredTimesWithShortRandomPauses)
{
    platform::RandSeed(7);
    int attempts = 0;
    EXPECT_EQ(platform::OpenWithRetries([&] { ++attempts; return platform::InvalidFile; }), platform::InvalidFile);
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
    Write("f", "content");
    auto holder = std::make_unique<Holder>(Path("f"), LOCK_EX);
    platform::SetRetryPause([&](int) {
        pauses.push_back(0);
        if (pauses.size() == 4)
            holder.reset();
    });
    const int fd = platform::OpenWithRetries([&] { return platform::FileOpenShared(Path("f")); });
    EXPECT_NE(fd, platform::InvalidFile);
    EXPECT_EQ(pauses.size(), 4u);
    platform::FileClose(fd);
}

}  // namespace
