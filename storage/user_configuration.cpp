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

}  // namespace storage
