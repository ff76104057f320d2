// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/FolderReader.h"

#include "base/FileIo.h"

#include <QByteArrayView>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

namespace {

bool isDotOrDotDot(const char* n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// A name the three-line catalogue can hold: no line break, valid UTF-8.
bool isRepresentable(QByteArrayView name)
{
    bool ascii = true;
    for (char c : name) {
        if (c == '\n' || c == '\r')
            return false;
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    }
    return ascii || name.isValidUtf8();
}

// Numbers print with a blank in the sign position and one after the digits.
void recordFile(FolderSink& sink, const WalkParams& p, std::string_view path, const struct stat& st,
    LocalClockCache& times)
{
    sink.text(path);
    if (p.dates) {
        char date[19];
        times.format(st.st_mtim.tv_sec, date);
        sink.text(std::string_view(date, sizeof date));
    }
    if (p.sizes)
        sink.number(static_cast<qint64>(st.st_size));
}

} // namespace

FolderReader::FolderReader(const WalkParams& p, bool reportOmitted)
    : m_p(p)
    , m_filter(p.extensions.toUtf8()) // compared with the upper-cased extension as it stands
    , m_withStat(p.files && (p.dates || p.sizes))
    , m_reportOmitted(reportOmitted)
{
    if (!p.leaveOut.isEmpty()) {
        const std::string skip = QFile::encodeName(p.leaveOut).toStdString();
        struct stat st;
        if (::stat(fileio::folderOf(skip).c_str(), &st) == 0) {
            m_skipFolder = {st.st_dev, st.st_ino};
            m_skipName = skip.substr(skip.rfind('/') + 1);
            m_skip = true;
        }
    }
}

FolderReader::Folder FolderReader::read(std::string& path, const std::function<bool(dev_t, ino_t)>& isOpen,
    FolderSink& sink, LocalClockCache& times, std::vector<std::string>& subfolders) const
{
    Folder f;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        sink.error(lastError("opendir", path));
        f.ok = false;
        return f;
    }
    struct stat stFolder { };
    bool skipHere = false;
    if (::fstat(::dirfd(dir), &stFolder) == 0) {
        skipHere = m_skip && m_skipFolder.first == stFolder.st_dev && m_skipFolder.second == stFolder.st_ino;
        if (isOpen(stFolder.st_dev, stFolder.st_ino)) {
            ::closedir(dir); // reached again through a link: a loop, not a new folder
            return f;
        }
    }
    f.opened = true;
    f.dev = stFolder.st_dev;
    f.ino = stFolder.st_ino;

    const size_t base = path.size();
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    const size_t childAt = path.size();
    const int fdDir = ::dirfd(dir);
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            if (errno != 0) {
                sink.error(lastError("readdir", path));
                ok = false;
            }
            break;
        }
        const char* name = e->d_name;
        if (isDotOrDotDot(name))
            continue;
        const size_t length = std::strlen(name);
        if (skipHere && m_skipName == name)
            continue;
        if (!isRepresentable(QByteArrayView(name, qsizetype(length)))) {
            if (m_reportOmitted) {
                path.resize(childAt);
                path.append(name, length);
                sink.omitted(QByteArray(path.data(), qsizetype(path.size())));
            }
            continue;
        }
        unsigned char type = e->d_type;
        struct stat st;
        bool haveStat = false;
        if (type != DT_DIR && type != DT_REG) {
            // A link is listed as what it points to (a photo linked into the tree is catalogued as
            // that photo, a linked folder is walked); a dangling one is listed as itself, so that the
            // catalogue still shows the name the user sees in the folder.
            if (::fstatat(fdDir, name, &st, 0) != 0) {
                if ((errno != ENOENT && errno != ELOOP)
                    || ::fstatat(fdDir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    if (!entryFailed(path, childAt, name, length, sink))
                        ok = false;
                    continue;
                }
            }
            haveStat = true;
            type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_DIR) {
            if (m_p.subfolders)
                subfolders.emplace_back(name, length);
            continue;
        }
        if (!m_p.files || !passesFilter(name, length))
            continue;
        if (m_withStat && !haveStat && ::fstatat(fdDir, name, &st, 0) != 0) {
            if (!entryFailed(path, childAt, name, length, sink))
                ok = false;
            continue;
        }
        path.resize(childAt);
        path.append(name, length);
        recordFile(
            sink, m_p, m_p.fullPaths ? std::string_view(path) : std::string_view(name, length), st, times);
        if (sink.stopped()) {
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    path.resize(base);
    if (ok && !m_p.files) {
        if (m_p.fullPaths) {
            sink.text(path);
        } else {
            std::string_view v(path);
            while (v.size() > 1 && v.back() == '/')
                v.remove_suffix(1);
            const size_t slash = v.rfind('/');
            sink.text(slash == std::string_view::npos ? v : v.substr(slash + 1));
        }
    }
    f.ok = ok;
    return f;
}

// Plain substring test of the upper-cased extension in the filter ("JP" is inside "JPG").
bool FolderReader::passesFilter(const char* name, size_t length) const
{
    if (m_filter.isEmpty())
        return true;
    const char* dot = static_cast<const char*>(::memrchr(name, '.', length));
    QByteArray ext = dot ? QByteArray(dot + 1, qsizetype(name + length - dot - 1)) : QByteArray();
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return m_filter.contains(ext);
}

// One entry that cannot be examined: gone since the listing (a download, an import running) is no
// error; anything else is reported, and only that entry is skipped. False when it was an error.
bool FolderReader::entryFailed(
    std::string& path, size_t childAt, const char* name, size_t length, FolderSink& sink) const
{
    if (errno == ENOENT)
        return true;
    const int e = errno;
    path.resize(childAt);
    path.append(name, length);
    errno = e;
    sink.error(lastError("stat", path));
    return false;
}

} // namespace lumetra
