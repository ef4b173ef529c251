#pragma once
// Text is UTF-8 std::string inside the program; QString only at widgets.

#include <string>

#include <QString>

namespace platform {

inline QString toQt(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string fromQt(const QString& s) { return s.toStdString(); }

// Text from elsewhere may break lines with CR LF or a lone CR; a label
// wants a line feed.
inline QString toQtLines(const std::string& s)
{
    QString q = toQt(s);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return q;
}

}  // namespace platform
