#include "platform/problem_report.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

struct Reports {
    // Reports come from the window's thread and from the history's writer.
    std::mutex mutex;
    std::set<std::string> seen;
    std::function<void(const std::string&)> sink;
};

Reports& state()
{
    static Reports reports;
    return reports;
}

}  // namespace

void guardStandardStreams()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lower numbers are open by now, so the lowest free one is fd.
        // Without /dev/null, as in a bare container, the root folder holds it.
        if (::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) == -1)
            ::open("/", O_RDONLY | O_DIRECTORY);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

void reportOnce(const std::string& kind, const std::string& message)
{
    const std::lock_guard lock(state().mutex);
    if (!state().seen.insert(kind).second)
        return;
    const std::string line = "tirzelya: " + message + "\n";
    if (state().sink) {
        state().sink(line);
        return;
    }
    // One write, so lines of two copies sharing a terminal stay whole.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

std::string errorText(int error)
{
    // In the program's one language, whatever the locale: the system's own
    // texts are English unless a Russian locale is installed and chosen.
    switch (error) {
    case EPERM:
        return "операция не разрешена";
    case ENOENT:
        return "нет такого файла или папки";
    case EINTR:
        return "системный вызов прерван";
    case EIO:
        return "ошибка ввода-вывода";
    case ENXIO:
        return "нет такого устройства или адреса";
    case EBADF:
        return "неверный дескриптор файла";
    case EAGAIN:
        return "ресурс временно недоступен";
    case ENOMEM:
        return "не хватает памяти";
    case EACCES:
        return "доступ запрещён";
    case EBUSY:
        return "устройство или ресурс занято";
    case EEXIST:
        return "файл уже существует";
    case EXDEV:
        return "ссылка между устройствами";
    case ENODEV:
        return "нет такого устройства";
    case ENOTDIR:
        return "это не папка";
    case EISDIR:
        return "это папка";
    case EINVAL:
        return "недопустимый аргумент";
    case ENFILE:
        return "в системе открыто слишком много файлов";
    case EMFILE:
        return "открыто слишком много файлов";
    case ETXTBSY:
        return "текстовый файл занят";
    case EFBIG:
        return "файл слишком велик";
    case ENOSPC:
        return "на устройстве не осталось места";
    case ESPIPE:
        return "недопустимое смещение";
    case EROFS:
        return "файловая система доступна только для чтения";
    case EMLINK:
        return "слишком много ссылок";
    case EPIPE:
        return "канал разрушен";
    case ENAMETOOLONG:
        return "слишком длинное имя файла";
    case ENOLCK:
        return "нет свободных блокировок";
    case ENOSYS:
        return "функция не реализована";
    case ENOTEMPTY:
        return "папка не пуста";
    case ELOOP:
        return "слишком много уровней символических ссылок";
    case EOPNOTSUPP:
        return "операция не поддерживается";
    case EDQUOT:
        return "превышена дисковая квота";
    case ESTALE:
        return "устаревший дескриптор файла";
    case ETIMEDOUT:
        return "время ожидания истекло";
    default:
        return "системная ошибка " + std::to_string(error);
    }
}

ScopedReportSink::ScopedReportSink(std::function<void(const std::string& line)> sink)
{
    const std::lock_guard lock(state().mutex);
    m_previous = std::exchange(state().sink, std::move(sink));
    state().seen.clear();
}

ScopedReportSink::~ScopedReportSink()
{
    const std::lock_guard lock(state().mutex);
    state().sink = std::move(m_previous);
    state().seen.clear();
}

}  // namespace platform
