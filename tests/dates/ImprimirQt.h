#pragma once
// Readable failure messages for Qt date values (found by GoogleTest through argument lookup).

#include <QDateTime>
#include <ostream>

inline void PrintTo(const QDateTime& d, std::ostream* os)
{
    *os << d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz t")).toStdString();
}
inline void PrintTo(const QDate& d, std::ostream* os)
{
    *os << d.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
}
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
