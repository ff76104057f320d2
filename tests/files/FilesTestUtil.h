// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixtures for the file commands' tests: files with given bytes and times, folder listings, and a
// child process that runs as an unprivileged user so that permissions bite when the tests run as root.

#include "support/AsNobody.h"
#include "support/TestFiles.h"
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumetra::test {

// Every name in the folder, hidden ones included, sorted.
inline QStringList names(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline std::string enc(const QString& s)
{
    return QFile::encodeName(s).toStdString();
}

inline struct stat lstatOf(const QString& path)
{
    struct stat st { };
    ::lstat(enc(path).c_str(), &st);
    return st;
}

// As "nobody" when we are root, as ourselves otherwise.
inline int asUnprivileged(const std::function<int()>& f)
{
    return asNobody(f, IfNotRoot::RunAsSelf);
}

} // namespace lumetra::test
