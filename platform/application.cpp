#include "platform/application.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/problem_report.h"

namespace platform {
namespace {
// Empty: the real path.
std::string& exeNameForTest()
{
    static std::string path;
    return path;
}
}  // namespace

std::string exeName()
{
    if (!exeNameForTest().empty())
        return exeNameForTest();
    // The link's bytes as they are: a folder name that is not valid UTF-8
    // would not survive a text conversion.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            reportOnce("program path", "путь самой программы неизвестен (/proc/self/exe: " + errorText(errno)
                                           + "); файлы не читаются и не пишутся");
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

ScopedExeName::ScopedExeName(std::string path) : m_previous(std::exchange(exeNameForTest(), std::move(path))) {}

ScopedExeName::~ScopedExeName() { exeNameForTest() = std::move(m_previous); }

}  // namespace platform
