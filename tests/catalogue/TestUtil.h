// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers for the catalogue tests; files with given bytes and times come from the test support.

#include "support/AsNobody.h"
#include "support/TestFiles.h"
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumetra::test {

// Permission bits do not stop root.
inline bool fSomosRoot()
{
    return ::geteuid() == 0;
}

// Makes a folder enterable by everyone (a QTemporaryDir is private to its owner).
inline void fAbrirATodos(const QString& strCarpeta, mode_t modo = 0777)
{
    ::chmod(QFile::encodeName(strCarpeta).constData(), modo);
}

} // namespace lumetra::test
