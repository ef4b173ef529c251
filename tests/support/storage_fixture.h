#pragma once
// A fresh temporary folder for each test, the retry pause recorded instead
// of slept, error boxes recorded instead of shown, and the storage state reset.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "support/storage_reset.h"
#include "platform/application.h"
#include "platform/error_box.h"
#include "platform/files.h"
#include "platform/problem_report.h"
#include "support/storage_reset.h"

namespace storage_test {

using Lines = std::vector<std::string>;

inline platform::TStringList ListOf(const Lines& lines)
{
    platform::TStringList list;
    for (const std::string& line : lines)
        list.Add(line);
    return list;
}

// A hold on a file as another running copy of the program would take it.
class Holder {
public:
    Holder(const std::string& path, int mode) : m_fd(::open(path.c_str(), O_RDONLY))
    {
        EXPECT_EQ(::flock(m_fd, mode | LOCK_NB), 0) << path;
    }
    ~Holder() { ::close(m_fd); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

private:
    int m_fd;
};

class FolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
        platform::SetRetryPauseForTest([this](int ms) { pauses.push_back(ms); });
        platform::SetErrorBoxHandler([this](const std::string& message) { errors.push_back(message); });
        platform::SetReportSinkForTest([this](const std::string& line) { reports.push_back(line); });
        ResetStorage();
    }

    void TearDown() override
    {
        platform::SetRetryPauseForTest({});
        platform::SetBeforeHoldForTest({});
        platform::SetErrorBoxHandler({});
        platform::SetReportSinkForTest({});
        ResetStorage();
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // As at the start of a new run: every kind of report may be told again.
    void ForgetReports()
    {
        reports.clear();
        platform::SetReportSinkForTest([this](const std::string& line) { reports.push_back(line); });
    }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    std::optional<std::string> Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const platform::FolderEntry& e : platform::ScanFolder(folder)) {
            if (e.Name != "." && e.Name != "..")
                names.push_back(e.Name);
        }
        return names;
    }

    QTemporaryDir dir;
    std::string folder;
    std::vector<int> pauses;
    std::vector<std::string> errors;
    // Lines that would have gone to standard error.
    std::vector<std::string> reports;
};

}  // namespace storage_test
