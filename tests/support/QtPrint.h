// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Readable failure messages for Qt texts (found by GoogleTest through argument lookup): it would
// print a QString as UTF-16 code units.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join(QStringLiteral(" | ")).toStdString() << '}';
}

// Line ends shown as escapes: catalogue records are lines ending in CR LF.
inline void PrintTo(const QByteArray& s, std::ostream* os)
{
    *os << '"';
    for (char c : s) {
        if (c == '\r')
            *os << "\\r";
        else if (c == '\n')
            *os << "\\n";
        else
            *os << c;
    }
    *os << '"';
}
