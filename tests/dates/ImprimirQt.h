// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Readable failure messages for Qt date values, and through QtPrint.h for texts (found by GoogleTest through
// argument lookup).

#include "support/QtPrint.h"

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
