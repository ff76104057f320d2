// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files for the tests: a file with the bytes given and, when given, that modification time (its
// folder made first), and the bytes of a file (empty when it cannot be read).

#include "QtPrint.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace lumetra::test {

inline void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(bytes);
    f.flush(); // written before the time is set: a flush at close would move the time again
    if (modified.isValid())
        f.setFileTime(modified, QFileDevice::FileModificationTime);
    f.close();
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace lumetra::test
