#pragma once
// A fresh temporary folder for each test, the retry pause recorded instead
// of slept, error boxes and reports recorded instead of shown.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "platform/application.h"
#include "platform/error_box.h"
#include "platform/files.h"
#include "platform/problem_report.h"

namespace storage_test {

using Lines = std::vector<std::string>;

inline Lines listOf(const Lines& lines) { return lines; }

// How many entries a folder holds; 0 when it cannot be read.
inline std::size_t entriesIn(const std::string& folder)
{
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

// A hold on a file as another running copy of the program would take it.
class Holder {
public:
    Holder(const std::string& path, int mode) : m_file(::open(path.c_str(), O_RDONLY))
    {
        EXPECT_EQ(::flock(m_file.get(), mode | LOCK_NB), 0) << path;
    }

private:
    platform::FileHandle m_file;
};

class FolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
    }

    std::string pathOf(const std::string& name) const { return folder + "/" + name; }

    // As at the start of a new run: every kind of report may be told again.
    void forgetReports()
    {
        reports.clear();
        m_reportSink.reset();
        m_reportSink.emplace([this](const std::string& line) { reports.push_back(line); });
    }

    void writeFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(pathOf(name), std::ios::binary) << bytes;
    }

    std::optional<std::string> bytesOf(const std::string& name) const
    {
        std::ifstream in(pathOf(name), std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::string> entryNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    QTemporaryDir dir;
    std::string folder;
    std::vector<int> pauses;
    std::vector<std::string> errors;
    // Lines that would have gone to standard error.
    std::vector<std::string> reports;

private:
    platform::ScopedRetryPause m_retryPause{[this](int ms) { pauses.push_back(ms); }};
    platform::ScopedErrorBoxHandler m_errorBox{[this](const std::string& message) { errors.push_back(message); }};
    std::optional<platform::ScopedReportSink> m_reportSink{
        std::in_place, [this](const std::string& line) { reports.push_back(line); }};
};

}  // namespace storage_test
