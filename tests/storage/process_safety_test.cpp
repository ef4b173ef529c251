/*
 * Runs the storage code in separate helper processes to check that files stay whole when two
 * processes write at once or one is killed in the middle of a save. start launches the helper with
 * its output on a pipe, and wait reaps it and closes that pipe. killWhileSaving joins the two with
 * a kill at a varying moment. The tests then read the folder from this process and compare it with
 * the exact texts the helper can have written.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "file_store_helper.h"
#include "platform/cp1251.h"
#include "platform/line_rules.h"
#include "storage/file_locations.h"
#include "storage/settings.h"
#include "storage/text_file_store.h"
#include "support/storage_fixture.h"

namespace {

using storage_test::FolderTest;

// A pid of -1 means nothing was started. Callers must check it before using it: kill with -1
// signals every process this user may signal, and waitpid with -1 waits for any child.
struct Child {
    pid_t pid = -1;
    int output = -1;  // the child's standard output
};

// Runs the helper with the given arguments and returns the read end of its output. The parent
// closes its own copy of the write end, so a read sees the end of the output when the helper dies
// instead of blocking. If execv fails the child leaves with 127, which wait reports as a status
// other than 0.
Child start(const std::vector<std::string>& args)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    // The argument list is built before the fork, so the child does nothing but system calls until
    // execv. It points into args, which outlives the call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(FILE_STORE_HELPER));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execv(FILE_STORE_HELPER, argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

// Blocks until the child has ended and returns the raw waitpid status, to be read with macros such
// as WIFSIGNALED; 0 means a normal exit with code 0.
int wait(const Child& child)
{
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.output);
    return status;
}

// Starts the helper, lets it save for a while after it is ready, and kills it.
void killWhileSaving(const std::vector<std::string>& args, std::mt19937& random)
{
    const Child saver = start(args);
    ASSERT_GT(saver.pid, 0);
    char ready[6] = {};
    // Blocks until the helper has written its six bytes. A helper that ends early closes the pipe,
    // so the read gives fewer bytes and the test stops here.
    ASSERT_EQ(::read(saver.output, ready, sizeof ready), 6);
    // Somewhere in a later save; the moment is not what is checked.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    ::kill(saver.pid, SIGKILL);
    // Proves that the helper was still at work when the kill came; one that had already exited by
    // itself would not have been stopped during a save.
    EXPECT_TRUE(WIFSIGNALED(wait(saver)));
}

TEST_F(FolderTest, TwoProcessesAppendingLoseAndInterleaveNoLine)
{
    constexpr int Count = 10000;
    const std::string path = pathOf("История.txt");
    // Both helpers are started before either is waited for, so their 10000 appends each run side
    // by side.
    const Child a = start({"append", path, "A", std::to_string(Count)});
    const Child b = start({"append", path, "B", std::to_string(Count)});
    ASSERT_GT(a.pid, 0);
    ASSERT_GT(b.pid, 0);
    EXPECT_EQ(wait(a), 0);
    EXPECT_EQ(wait(b), 0);

    const std::string bytes = bytesOf("История.txt").value_or("");
    // Keeps size() - 2 below from wrapping round when the file is missing or empty.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // The index expected next from each helper, A at 0 and B at 1. The two may mix in any order,
    // but the lines of one helper must come in sequence, so a lost, doubled or torn line fails the
    // comparison at once.
    int next[2] = {0, 0};
    int lines = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = bytes.substr(at, end - at);
        at = end + 2;
        ++lines;
        ASSERT_FALSE(line.empty());
        const int which = line[0] == 'A' ? 0 : 1;
        ASSERT_EQ(line, storage_test::appendedLine(line[0], next[which])) << "line " << lines;
        ++next[which];
    }
    EXPECT_EQ(lines, 2 * Count);
    EXPECT_EQ(next[0], Count);
    EXPECT_EQ(next[1], Count);
}

TEST_F(FolderTest, AProcessKilledWhileSavingLeavesAWholeFile)
{
    // 20000 lines make a text of more than a million bytes, so that a save lasts long enough to be
    // hit by the kill.
    constexpr int Lines = 20000;
    const std::string versionA = platform::joinLines(storage_test::version('A', Lines));
    const std::string versionB = platform::joinLines(storage_test::version('B', Lines));
    // A fixed seed gives the same series of pauses on each run.
    std::mt19937 random(12345);
    for (int round = 0; round < 12; ++round) {
        killWhileSaving({"save", pathOf("Программа.ini"), std::to_string(Lines)}, random);
        // A missing file becomes an empty string, which is neither version, so a round that leaves
        // no file fails too.
        const std::string bytes = bytesOf("Программа.ini").value_or("");
        EXPECT_TRUE(bytes == versionA || bytes == versionB) << "round " << round << ": " << bytes.size() << " bytes";
    }
    // The next save clears what the killed ones left behind.
    EXPECT_TRUE(storage::saveTextFile(storage_test::version('C', 3), pathOf("Программа.ini")));
    // A temporary file left by one of the twelve killed helpers would show up as a second name
    // here.
    EXPECT_EQ(entryNames(), std::vector<std::string>{"Программа.ini"});
}

TEST_F(FolderTest, AProcessKilledWhileStoringSettingsLeavesOneWholeSetForTheNextStart)
{
    // The whole settings file for one set of values, in the order dlinax, dlinay, tim, ms.
    // Comparing the whole text catches a mix of two sets, such as a width of 400 beside a height
    // of 1200.
    const auto fileBytes = [](const storage_test::SettingsValues& v) {
        return platform::utf8ToCp1251("[Программа: Кварлонная тирзеля]\r\n\r\n[Настройки пользователя программы]\r\n"
                                      "dlinax="
                                      + v[0] + "\r\ndlinay=" + v[1] + "\r\ntim=" + v[2] + "\r\nms=" + v[3] + "\r\n");
    };
    const std::string versions[] = {fileBytes(storage_test::StoredSettings[0]),
                                    fileBytes(storage_test::StoredSettings[1])};
    // The same two sets as numbers, in the order in which they are read back below; they must be
    // kept in step with StoredSettings.
    const std::vector<std::int32_t> parameters[] = {{400, 400, 3000, 100}, {1200, 1200, 20000, 500}};
    std::mt19937 random(54321);
    for (int round = 0; round < 12; ++round) {
        killWhileSaving({"settings", folder}, random);
        const std::string bytes = bytesOf("Программа.ini").value_or("");
        EXPECT_TRUE(bytes == versions[0] || bytes == versions[1]) << "round " << round << ": " << bytes;

        // The next start reads one whole set of values.
        storage::Settings settings(storage::FileLocations(folder).settingsPath());
        settings.rebuild();
        settings.readParameters();
        const storage::GameParameters& s = settings.parameters();
        const std::vector<std::int32_t> read = {s.fieldWidth, s.fieldHeight, s.recolorDelayMs, s.reactionLimitMs};
        EXPECT_TRUE(read == parameters[0] || read == parameters[1]) << "round " << round;
        // The start has rebuilt the file, and a file that was already whole must come out of that
        // byte for byte the same.
        EXPECT_EQ(bytesOf("Программа.ini"), bytes) << "round " << round;
    }
}

}  // namespace
