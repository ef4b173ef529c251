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
#include "storage_fixture.h"

namespace {

using storage_test::FolderTest;

struct Child {
    pid_t pid = -1;
    int output = -1;  // the child's standard output
};

Child Start(const std::vector<std::string>& args)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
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

int Wait(const Child& child)
{
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.output);
    return status;
}

TEST_F(FolderTest, TwoProcessesAppendingLoseAndInterleaveNoLine)
{
    constexpr int Count = 10000;
    const std::string path = Path("История.txt");
    const Child a = Start({"append", path, "A", std::to_string(Count)});
    const Child b = Start({"append", path, "B", std::to_string(Count)});
    ASSERT_GT(a.pid, 0);
    ASSERT_GT(b.pid, 0);
    EXPECT_EQ(Wait(a), 0);
    EXPECT_EQ(Wait(b), 0);

    const std::string bytes = Read("История.txt").value_or("");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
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
        ASSERT_EQ(line, storage_test::AppendedLine(line[0], next[which])) << "line " << lines;
        ++next[which];
    }
    EXPECT_EQ(lines, 2 * Count);
    EXPECT_EQ(next[0], Count);
    EXPECT_EQ(next[1], Count);
}

TEST_F(FolderTest, AProcessKilledWhileSavingLeavesAWholeFile)
{
    constexpr int Lines = 20000;
    const std::string versionA = storage_test::Version('A', Lines).Text();
    const std::string versionB = storage_test::Version('B', Lines).Text();
    std::mt19937 random(12345);
    for (int round = 0; round < 12; ++round) {
        const Child saver = Start({"save", Path("Программа.ini"), std::to_string(Lines)});
        ASSERT_GT(saver.pid, 0);
        char ready[6] = {};
        ASSERT_EQ(::read(saver.output, ready, sizeof ready), 6);
        // Somewhere in a later save; the moment is not what is checked.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        ::kill(saver.pid, SIGKILL);
        const int status = Wait(saver);
        EXPECT_TRUE(WIFSIGNALED(status));
        const std::string bytes = Read("Программа.ini").value_or("");
        EXPECT_TRUE(bytes == versionA || bytes == versionB)
            << "round " << round << ": " << bytes.size() << " bytes";
    }
}

}  // namespace
