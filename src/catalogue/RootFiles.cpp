// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/RootFiles.h"

#include "base/FileIo.h"
#include "catalogue/HelpPage.h"
#include "catalogue/mdlMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

QString RootFiles::helpPage() const
{
    return folder + QLatin1String(kAyudaArchivo);
}

namespace {

QString cacheBase()
{
    // XDG_CACHE_HOME is read here rather than through QStandardPaths, whose test mode would move it.
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1String("/.cache");
    return fRutaBarra(base) + QLatin1String("lumetra/");
}

// Creates one folder level, private to the user; an existing folder is fine, anything else there
// (a file, a link) is not.
bool makeFolder(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat st;
    return ::lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeCacheFolder(const QString& folder, bool& created)
{
    const QString base = cacheBase();
    // The levels above "lumetra" are the user's own ($HOME/.cache may not exist yet).
    if (!QDir().mkpath(base.chopped(1).section(QLatin1Char('/'), 0, -2)))
        return false;
    created = !QFileInfo::exists(folder);
    return makeFolder(base) && makeFolder(folder);
}

// A file the tree carries, copied once into a fresh cache folder. Only a file that was read whole is
// written, and only where nothing is yet.
void seedFrom(const QString& from, const QString& to)
{
    const QByteArray destino = QFile::encodeName(to);
    struct stat st;
    if (::lstat(destino.constData(), &st) == 0 || errno != ENOENT)
        return;
    Result<std::string> datos
        = fileio::readFile(QFile::encodeName(from).toStdString(), fileio::Links::Refuse);
    if (!datos)
        return;
    fileio::ReplaceOptions options;
    options.mode = 0600;
    options.keepMode = false;
    (void)fileio::replaceAtomically(destino.toStdString(), *datos, options);
}

} // namespace

bool hasCatalogue(const QString& pstrRuta)
{
    return QFileInfo(rootFiles(pstrRuta, RootUse::Read).catalogue()).isFile();
}

QString cacheFolderOf(const QString& pstrRuta)
{
    QString ruta = fRutaBarra(pstrRuta);
    const QByteArray hash
        = QCryptographicHash::hash(QFile::encodeName(ruta), QCryptographicHash::Sha256).toHex().left(16);
    QString nombre = ruta.chopped(1).section(QLatin1Char('/'), -1);
    if (nombre.isEmpty())
        nombre = QStringLiteral("raiz");
    // Only characters that read the same in any shell and file manager; the hash keeps it unique.
    for (QChar& c : nombre)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_')
                || c == QLatin1Char('-')))
            c = QLatin1Char('_');
    return cacheBase() + nombre.left(64) + QLatin1Char('-') + QString::fromLatin1(hash) + QLatin1Char('/');
}

RootFiles rootFiles(const QString& pstrRuta, RootUse use)
{
    RootFiles r;
    r.root = fRutaBarra(pstrRuta);
    r.folder = r.root;
    if (use == RootUse::Read) {
        r.treeWritable = ::access(QFile::encodeName(r.root).constData(), W_OK) == 0;
        r.filesWritable = r.treeWritable;
        const QString cache = cacheFolderOf(r.root);
        if (!r.treeWritable && fCarpetaValida(r.root) && QFileInfo(cache).isDir()) {
            r.folder = cache;
            r.filesWritable = ::access(QFile::encodeName(cache).constData(), W_OK) == 0;
        }
        return r;
    }
    r.treeWritable = fPermisoEscritura(r.root);
    r.filesWritable = r.treeWritable;
    // A root that is not there (or not a folder) has nothing to keep anywhere: its readers fail on
    // the root's own path, as before.
    if (r.treeWritable || !fCarpetaValida(r.root))
        return r;
    const QString cache = cacheFolderOf(r.root);
    if (!makeCacheFolder(cache, r.created) || !fPermisoEscritura(cache))
        return r; // nowhere to write: the tree's own files are read as they are, as before
    r.folder = cache;
    r.filesWritable = true;
    seedFrom(r.root + QLatin1String(kDatosArchivo), r.catalogue());
    seedFrom(r.root + QLatin1String(kIniArchivo), r.settings());
    return r;
}

} // namespace lumetra
