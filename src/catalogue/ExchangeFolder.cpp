// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/ExchangeFolder.h"

#include "base/UniqueFd.h"
#include "catalogue/ErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

namespace {

std::string encoded(const QString& s)
{
    return QFile::encodeName(s).toStdString();
}

// The operations of the refusals that describe() puts in words.
constexpr const char* kRefusedLink = "baul-link";
constexpr const char* kRefusedNotFolder = "baul-not-folder";
constexpr const char* kRefusedOwner = "baul-owner";
constexpr const char* kRefusedOpen = "baul-open";

// Without its trailing "/": with one, open() would follow a link at the last component even with
// O_NOFOLLOW.
std::string folderName(const QString& path)
{
    std::string s = encoded(path);
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// The folder opened without following a link, and checked; created first when missing.
Result<UniqueFd> openChecked(const std::string& folder)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    UniqueFd fd(::open(folder.c_str(), flags));
    if (!fd.valid() && errno == ENOENT) {
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return lastError("mkdir", folder);
        fd.reset(::open(folder.c_str(), flags));
    }
    if (!fd.valid()) {
        const SysError error = lastError("open", folder);
        // What holds the name says more than the error of an open that would not follow it.
        struct stat lst;
        if (::lstat(folder.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))
            return SysError {ENOTDIR, kRefusedLink, folder};
        if (::lstat(folder.c_str(), &lst) == 0 && !S_ISDIR(lst.st_mode))
            return SysError {ENOTDIR, kRefusedNotFolder, folder};
        return error;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return lastError("stat", folder);
    if (!S_ISDIR(st.st_mode))
        return SysError {ENOTDIR, kRefusedNotFolder, folder};
    if (st.st_uid != ::geteuid())
        return SysError {EPERM, kRefusedOwner, folder};
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return SysError {EPERM, kRefusedOpen, folder};
    return fd;
}

// The Baúl's copies: a file of a name that is taken by a different file (another folder's photo of
// the same name and day) goes under the first free "NAME (2).EXT"; the same file again is already
// there, and nothing is written.
CopyRequest baulRequest(const QString& pstrFuente, const std::string& folder)
{
    CopyRequest request;
    request.source = encoded(pstrFuente);
    request.folder = folder;
    request.name = encoded(QFileInfo(pstrFuente).fileName());
    request.datePrefix = true;
    request.existing = ExistingName::KeepBoth;
    return request;
}

bool isTemporary(const char* name)
{
    return std::strncmp(name, kTempPrefix, std::strlen(kTempPrefix)) == 0;
}

bool isDotOrDotDot(const char* n)
{
    return n[0] == '.' && (!n[1] || (n[1] == '.' && !n[2]));
}

// Deletes every entry of the open folder that is not a folder (nor a copy being written), read-only
// ones too: a file's own permissions do not guard it against deletion from the folder.
Status deleteFilesIn(UniqueFd fd, const std::string& folder)
{
    DIR* dir = ::fdopendir(fd.get());
    if (!dir)
        return lastError("opendir", folder);
    fd.release();
    Status result;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_type == DT_DIR || isDotOrDotDot(e->d_name) || isTemporary(e->d_name))
            continue;
        if (::unlinkat(::dirfd(dir), e->d_name, 0) != 0 && errno != EISDIR && result.ok())
            result = lastError("delete", folder + '/' + e->d_name);
    }
    ::closedir(dir);
    return result;
}

} // namespace

QString ExchangeFolder::defaultPath(const QString& pstrCarpetaTemporal)
{
    QString strLogin;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name)
        strLogin = QFile::decodeName(pw->pw_name);
    else
        strLogin = QString::number(::getuid());
    QString strBase = pstrCarpetaTemporal.isEmpty() ? QStringLiteral("/tmp") : pstrCarpetaTemporal;
    if (!strBase.endsWith(QLatin1Char('/')))
        strBase += QLatin1Char('/');
    return strBase + QStringLiteral("Lumetra-") + strLogin + QLatin1Char('/');
}

Status ExchangeFolder::check() const
{
    auto fd = openChecked(folderName(m_path));
    if (!fd)
        return fd.error();
    return {};
}

Result<qint64> ExchangeFolder::count() const
{
    const std::string folder = folderName(m_path);
    auto fd = openChecked(folder);
    if (!fd)
        return fd.error();
    DIR* dir = ::fdopendir(fd->get());
    if (!dir)
        return lastError("opendir", folder);
    fd->release();
    qint64 lngCuenta = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_type == DT_DIR || isDotOrDotDot(e->d_name) || isTemporary(e->d_name))
            continue;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
                continue;
        }
        ++lngCuenta;
    }
    ::closedir(dir);
    return lngCuenta;
}

Status ExchangeFolder::prepare() const
{
    const std::string folder = folderName(m_path);
    auto fd = openChecked(folder);
    if (!fd)
        return fd.error();
    removeStaleCopies(folder);
    return {};
}

Status ExchangeFolder::sync() const
{
    return syncCopies(folderName(m_path));
}

Result<CopyResult> ExchangeFolder::add(const QString& pstrFuente, bool pbolSyncFolder) const
{
    auto pending = begin(pstrFuente, pbolSyncFolder);
    if (!pending)
        return pending.error();
    return pending->finish();
}

Result<PendingCopy> ExchangeFolder::begin(const QString& pstrFuente, bool pbolSyncFolder) const
{
    CopyRequest request = baulRequest(pstrFuente, folderName(m_path));
    request.syncFolder = pbolSyncFolder;
    return PendingCopy::begin(request);
}

Status ExchangeFolder::empty() const
{
    const std::string folder = folderName(m_path);
    auto fd = openChecked(folder);
    if (!fd)
        return fd.error();
    Status result = deleteFilesIn(std::move(*fd), folder);
    removeStaleCopies(folder);
    return result;
}

QString ExchangeFolder::describe(const SysError& error)
{
    const QString strRuta = QFile::decodeName(QByteArray::fromStdString(error.path));
    if (error.operation == kRefusedLink)
        return strRuta + QStringLiteral(" es un enlace simbólico, no una carpeta tuya.");
    if (error.operation == kRefusedNotFolder)
        return strRuta + QStringLiteral(" no es una carpeta tuya, sino un archivo.");
    if (error.operation == kRefusedOwner)
        return strRuta + QStringLiteral(" no es una carpeta tuya: es de otro usuario.");
    if (error.operation == kRefusedOpen)
        return strRuta + QStringLiteral(" es una carpeta en la que también escriben otros usuarios.");
    return fTextoError(error);
}

bool fBorrarArchivo(const QString& pstrPatron)
{
    if (pstrPatron.endsWith(QLatin1String("/*.*"))) {
        const std::string folder = encoded(pstrPatron.chopped(3));
        UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
        if (!fd.valid())
            return false;
        return deleteFilesIn(std::move(fd), folder).ok();
    }
    const std::string path = encoded(pstrPatron);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0;
}

} // namespace lumetra
