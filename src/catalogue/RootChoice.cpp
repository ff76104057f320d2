// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/RootChoice.h"

#include "base/FileIo.h"
#include "catalogue/mdlMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace lumetra {

namespace {

// Decides whether the user must be asked for a root folder, and keeps the last choice in a small
// text file in the user's configuration. rememberFolder() writes that file, lastFolder() reads it
// back, and startFolder() checks that the result is still a folder before using it.
QString lastFolderFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/lumetra/carpeta-elegida");
}

// Through links, so that /bin and /usr/bin, or a bindir reached through a link, compare equal.
QString canonical(const QString& pstrCarpeta)
{
    const QString s = QFileInfo(pstrCarpeta).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist; the cleaned text is compared
    // then.
    return s.isEmpty() ? QDir::cleanPath(pstrCarpeta) : s;
}

} // namespace

const char* const RootChoice::kTitle = "Selecciona la carpeta de tus fotos:";

bool RootChoice::mustAsk(
    const QStringList& pArgumentos, const QString& pstrCarpetaPrograma, const QString& pstrCarpetaInstalada)
{
    // Joined, so that only the start of the first argument counts: "___/fotos" passes, "x
    // ___/fotos" does not.
    if (pArgumentos.join(QLatin1Char(' ')).startsWith(QLatin1String("___")))
        return false;
    // Comes before the write test, so an installed copy asks even when its folder is writable, as
    // for root.
    if (!pstrCarpetaInstalada.isEmpty() && canonical(pstrCarpetaPrograma) == canonical(pstrCarpetaInstalada))
        return true;
    return pstrCarpetaPrograma.isEmpty() || !fPermisoEscritura(pstrCarpetaPrograma);
}

QString RootChoice::lastFolder()
{
    auto text = fileio::readFile(QFile::encodeName(lastFolderFile()).toStdString());
    if (!text)
        return {};
    // Drops the newline rememberFolder() adds, which would otherwise count as part of the name.
    return QFile::decodeName(QByteArray::fromStdString(*text)).trimmed();
}

bool RootChoice::rememberFolder(const QString& pstrCarpeta)
{
    const QString file = lastFolderFile();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    return fileio::replaceAtomically(
        QFile::encodeName(file).toStdString(), (QFile::encodeName(pstrCarpeta) + '\n').toStdString())
        .ok();
}

QString RootChoice::startFolder()
{
    const QString last = lastFolder();
    // A folder that is gone, such as an unmounted disk, stays remembered and is offered again once
    // it is back.
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

} // namespace lumetra
