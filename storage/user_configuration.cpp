#include "storage/user_configuration.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include "platform/problem_report.h"
#include "storage/file_locations.h"

namespace storage {
namespace {

const QString RandomDelayKey = QStringLiteral("randomDelay");

// Why the entry at path may not be opened, or nothing when it may be (or is
// missing). A pipe's open would wait for a writer for ever.
std::optional<std::string> entryProblem(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? std::nullopt : std::optional(platform::errorText(errno));
    if (!S_ISREG(status.st_mode))
        return std::string(S_ISDIR(status.st_mode) ? "это папка" : "это не обычный файл");
    return std::nullopt;
}

bool exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

void reportUnread(const std::string& path, const std::string& why)
{
    platform::reportOnce("configuration read",
                         "не прочитан «" + path + "» (" + why + "); задержка перекраски постоянная");
}

}  // namespace

UserConfiguration UserConfiguration::forThisUser()
{
    return UserConfiguration(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString());
}

UserConfiguration::UserConfiguration(const std::string& configurationHome)
    : m_path(configurationHome + "/" + ApplicationId + "/" + UserConfigurationFileName)
{
}

bool UserConfiguration::randomDelay() const
{
    if (const std::optional<std::string> problem = entryProblem(m_path)) {
        reportUnread(m_path, *problem);
        return false;
    }
    if (!exists(m_path))
        return false;
    const QSettings settings(QString::fromStdString(m_path), QSettings::IniFormat);
    const QString value = settings.value(RandomDelayKey).toString();
    if (settings.status() == QSettings::AccessError) {
        reportUnread(m_path, "нет доступа");
        return false;
    }
    if (settings.status() != QSettings::NoError
        || (value != QLatin1String("true") && value != QLatin1String("false"))) {
        reportUnread(m_path, "нет строки randomDelay=true или randomDelay=false");
        return false;
    }
    return value == QLatin1String("true");
}

void UserConfiguration::setRandomDelay(bool on) const
{
    if (const std::optional<std::string> problem = entryProblem(m_path)) {
        platform::reportOnce("configuration save", "не сохранён «" + m_path + "» (" + *problem + ")");
        return;
    }
    QSettings settings(QString::fromStdString(m_path), QSettings::IniFormat);
    settings.setValue(RandomDelayKey, on);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        platform::reportOnce("configuration save", "не сохранён «" + m_path + "»");
}

std::string UserConfiguration::windowSizesPath() const
{
    return m_path.substr(0, m_path.size() - UserConfigurationFileName.size()) + WindowSizesFileName;
}

std::optional<std::pair<int, int>> UserConfiguration::statisticsWindowSize() const
{
    // Read only when small: a few lines are all it ever holds.
    constexpr off_t MaxBytes = 4096;
    const std::string path = windowSizesPath();
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > MaxBytes)
        return std::nullopt;
    const QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
    bool widthOk = false;
    bool heightOk = false;
    const int width = settings.value(QStringLiteral("statistics/width")).toInt(&widthOk);
    const int height = settings.value(QStringLiteral("statistics/height")).toInt(&heightOk);
    // Within what any screen could show.
    if (!widthOk || !heightOk || width < 100 || height < 100 || width > 16384 || height > 16384)
        return std::nullopt;
    return std::pair(width, height);
}

void UserConfiguration::setStatisticsWindowSize(int width, int height) const
{
    const std::string path = windowSizesPath();
    if (const std::optional<std::string> problem = entryProblem(path)) {
        platform::reportOnce("window size save", "не сохранён «" + path + "» (" + *problem + ")");
        return;
    }
    QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
    settings.setValue(QStringLiteral("statistics/width"), width);
    settings.setValue(QStringLiteral("statistics/height"), height);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        platform::reportOnce("window size save", "не сохранён «" + path + "»");
}

}  // namespace storage
