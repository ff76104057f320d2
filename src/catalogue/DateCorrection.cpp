// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/DateCorrection.h"

#include "base/AtomicFile.h"
#include "base/CrashPoint.h"
#include "base/FileIo.h"
#include "base/UniqueFd.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/ErrorText.h"
#include "catalogue/RootLock.h"
#include "dates/TakeoutSidecar.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The journal, "Lumetra.fechas.log" in the root: plain text, lines ending in LF.
//
//   lumetra-fechas 1                          first line of the file
//   C <n> [<t>]  or  U <n> [<t>]              an entry begins: a correction (C) or an undo (U) of n files,
//                                             made at <t> seconds since the epoch (older journals lack it)
//   N <n> [<t>]  or  R <n> [<t>]              the same for a mending of names that are not UTF-8 (N) and
//                                             its undo (R): names only, folders too, no catalogue rewrite
//                                             (the caller walks the tree again)
//   F <old path> TAB <new path> TAB <old time> TAB <new time>    n lines, one a file
//   S <old path> TAB <new path>               right after a renamed file's F line (C and U entries):
//                                             its Takeout sidecar, renamed with it as one unit
//   P <hash>                                  the entry is whole: FNV-1a 64 (16 hex digits) of its C/U
//                                             and F lines (S too), LF included
//   D [<i> ...]                               finished: the catalogue was rewritten for the files
//                                             listed (0-based positions in the entry)
//
// Times are "<seconds since the epoch>.<nanoseconds, 9 digits>". In paths a backslash, TAB, LF and CR
// are written "\\", "\t", "\n" and "\r". The C/U and F lines go to disk and are synced before any
// file is touched, then the P line and another sync; an entry without its P line was cut before any
// file changed and is dropped. An entry with P and no D was cut while files were changing: the
// recovery resolves it, a correction from the disk as the crash left it, an undo by finishing it. A
// final line without its LF is ignored as torn; anything else that does not read is a corrupt journal
// and nothing is done with it.
//
// A photo and its sidecar move together or not at all: the photo first, then the sidecar; a sidecar
// that cannot follow brings the photo back. The recovery finds the pair where the crash left it and
// makes it whole (the sidecar follows its photo, or the photo goes back). Journals without S lines
// read as before; a program older than the S line refuses a journal that holds one as corrupt.
//
// One level of undo: deshacer acts on the last entry that changed a file (a non-empty D line), so an
// entry that changed nothing (refused, rolled back, or cut before its first change) leaves the one
// before it in force. A new entry is appended after the old ones; only once it has changed a file is
// the journal replaced, atomically, by that entry alone. An undo that could not put every file back
// leaves the rest to the next deshacer: its entry's files missing from its D line are still corrected.

namespace lumetra {

namespace {

constexpr const char* kHeader = "lumetra-fechas 1";

std::string enc(const QString& s)
{
    const QByteArray b = QFile::encodeName(s);
    return std::string(b.constData(), size_t(b.size()));
}

QString dec(const std::string& s)
{
    return QFile::decodeName(QByteArray(s.data(), qsizetype(s.size())));
}

std::string escapePath(const std::string& s)
{
    std::string out;
    out.reserve(s.size() + 8);
    for (const char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescapePath(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size())
            return std::nullopt;
        switch (s[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

std::string formatTime(const FileTime& t)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld.%09d", static_cast<long long>(t.sec), int(t.nsec));
    return buf;
}

std::optional<FileTime> parseTime(std::string_view s)
{
    const size_t dot = s.find('.');
    if (dot == std::string_view::npos || dot == 0 || s.size() - dot - 1 != 9)
        return std::nullopt;
    FileTime t;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-') {
        negative = true;
        i = 1;
        if (dot == 1)
            return std::nullopt;
    }
    if (dot - i > 18)
        return std::nullopt;
    for (; i < dot; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        t.sec = t.sec * 10 + (s[i] - '0');
    }
    if (negative)
        t.sec = -t.sec;
    for (i = dot + 1; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        t.nsec = t.nsec * 10 + (s[i] - '0');
    }
    return t;
}

std::uint64_t fnv1a(std::string_view s, std::uint64_t h = 0xcbf29ce484222325ULL)
{
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::optional<long> parseCount(std::string_view s, size_t maxDigits = 9)
{
    if (s.empty() || s.size() > maxDigits)
        return std::nullopt;
    long v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

struct JournalFile {
    std::string oldPath, newPath;
    FileTime oldTime, newTime;
    std::string oldSidecar, newSidecar; // its Takeout sidecar's names, when it has one that moves with it
};

struct Entry {
    char kind = 'C';
    std::int64_t madeAt = 0; // 0: not recorded
    std::vector<JournalFile> files;
    bool finished = false;
    std::vector<int> done;
};

// An undo (of a correction, or of a mending of names).
bool isUndoKind(char kind)
{
    return kind == 'U' || kind == 'R';
}

// A mending of names or its undo: renames only, of files and folders, and the catalogue is not
// rewritten (it is walked again).
bool namesOnly(char kind)
{
    return kind == 'N' || kind == 'R';
}

bool isFileOrFolder(const struct stat& st, char kind)
{
    return S_ISREG(st.st_mode) || (namesOnly(kind) && S_ISDIR(st.st_mode));
}

struct Journal {
    std::vector<Entry> entries;
    bool hasHeader = false;
    // Where a torn last entry begins (it is to be cut off), or -1.
    off_t tornAt = -1;
    off_t size = 0;
};

SysError corrupt(const std::string& path)
{
    return SysError {EBADMSG, "read", path};
}

// A journal's file lies in its own root, and every correction changes files of that root only: a path
// elsewhere, or one that climbs out through "..", was never written by this program, and the
// recovery or an undo must not rename or re-date a file outside the root on its word.
bool underJournalsRoot(const std::string& journal, const std::string& path)
{
    const size_t slash = journal.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string_view root(journal.data(), slash + 1);
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0)
        return false;
    const std::string_view rest = std::string_view(path).substr(root.size());
    size_t start = 0;
    while (start <= rest.size()) {
        const size_t end = std::min(rest.find('/', start), rest.size());
        const std::string_view part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

Result<Journal> parseJournal(std::string_view data, const std::string& pathForErrors)
{
    Journal j;
    j.size = off_t(data.size());
    // A last line without its LF was being written when the program stopped.
    size_t end = data.size();
    if (end > 0 && data[end - 1] != '\n') {
        const size_t lf = data.rfind('\n');
        end = lf == std::string_view::npos ? 0 : lf + 1;
    }
    size_t pos = 0;
    auto nextLine = [&](std::string_view& line) {
        if (pos >= end)
            return false;
        const size_t lf = data.find('\n', pos);
        line = data.substr(pos, lf - pos);
        pos = lf + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line)) {
        // Nothing whole yet, not even the first line: a journal cut at its first write.
        if (end < data.size())
            j.tornAt = 0;
        return j;
    }
    if (line != kHeader)
        return corrupt(pathForErrors);
    j.hasHeader = true;
    while (true) {
        const size_t entryStart = pos;
        if (!nextLine(line))
            break;
        if (line.size() < 3 || (line[0] != 'C' && line[0] != 'U' && line[0] != 'N' && line[0] != 'R')
            || line[1] != ' ')
            return corrupt(pathForErrors);
        const std::string_view head = line.substr(2);
        const size_t blank = head.find(' ');
        const std::optional<long> n = parseCount(head.substr(0, blank));
        if (!n || *n == 0)
            return corrupt(pathForErrors);
        std::optional<long> madeAt = 0L;
        if (blank != std::string_view::npos)
            madeAt = parseCount(head.substr(blank + 1), 18);
        if (!madeAt)
            return corrupt(pathForErrors);
        std::uint64_t hash = fnv1a(data.substr(entryStart, pos - entryStart));
        Entry e;
        e.kind = line[0];
        e.madeAt = *madeAt;
        bool sealed = false;
        bool cut = false;
        for (long i = 0; i < *n; ++i) {
            const size_t lineStart = pos;
            if (!nextLine(line)) {
                cut = true;
                break;
            }
            hash = fnv1a(data.substr(lineStart, pos - lineStart), hash);
            if (line.size() < 2 || line[0] != 'F' || line[1] != ' ')
                return corrupt(pathForErrors);
            std::string_view rest = line.substr(2);
            std::string_view fields[4];
            for (int k = 0; k < 4; ++k) {
                const size_t tab = rest.find('\t');
                if ((k < 3) == (tab == std::string_view::npos))
                    return corrupt(pathForErrors);
                fields[k] = rest.substr(0, tab);
                rest = k < 3 ? rest.substr(tab + 1) : std::string_view();
            }
            const auto oldPath = unescapePath(fields[0]);
            const auto newPath = unescapePath(fields[1]);
            const auto oldTime = parseTime(fields[2]);
            const auto newTime = parseTime(fields[3]);
            if (!oldPath || !newPath || !oldTime || !newTime || !underJournalsRoot(pathForErrors, *oldPath)
                || !underJournalsRoot(pathForErrors, *newPath))
                return corrupt(pathForErrors);
            e.files.push_back({*oldPath, *newPath, *oldTime, *newTime, {}, {}});
            // Its sidecar, on the next line when it has one.
            if (pos < end && data.substr(pos, 2) == "S ") {
                const size_t sideStart = pos;
                nextLine(line);
                hash = fnv1a(data.substr(sideStart, pos - sideStart), hash);
                const std::string_view both = line.substr(2);
                const size_t tab = both.find('\t');
                if (namesOnly(e.kind) || tab == std::string_view::npos || *oldPath == *newPath)
                    return corrupt(pathForErrors);
                const auto oldSide = unescapePath(both.substr(0, tab));
                const auto newSide = unescapePath(both.substr(tab + 1));
                if (!oldSide || !newSide || *oldSide == *newSide
                    || !underJournalsRoot(pathForErrors, *oldSide)
                    || !underJournalsRoot(pathForErrors, *newSide))
                    return corrupt(pathForErrors);
                e.files.back().oldSidecar = *oldSide;
                e.files.back().newSidecar = *newSide;
            }
        }
        if (!cut) {
            if (nextLine(line)) {
                char expected[24];
                std::snprintf(expected, sizeof expected, "P %016llx", static_cast<unsigned long long>(hash));
                if (line != expected)
                    return corrupt(pathForErrors);
                sealed = true;
            }
        }
        if (!sealed) {
            // Cut before its P line: no file was touched yet. Only the last entry can be like that.
            if (pos < end)
                return corrupt(pathForErrors);
            j.tornAt = off_t(entryStart);
            break;
        }
        const size_t beforeMark = pos;
        if (nextLine(line)) {
            if (!line.empty() && line[0] == 'D' && (line.size() == 1 || line[1] == ' ')) {
                e.finished = true;
                std::string_view rest = line.size() > 2 ? line.substr(2) : std::string_view();
                while (!rest.empty()) {
                    const size_t sp = rest.find(' ');
                    const auto i = parseCount(rest.substr(0, sp));
                    if (!i || *i >= long(e.files.size()))
                        return corrupt(pathForErrors);
                    e.done.push_back(int(*i));
                    rest = sp == std::string_view::npos ? std::string_view() : rest.substr(sp + 1);
                }
            } else {
                pos = beforeMark; // the next entry's first line
            }
        }
        j.entries.push_back(std::move(e));
        if (!j.entries.back().finished && pos < end)
            return corrupt(pathForErrors); // only the last entry may be unfinished
    }
    if (j.tornAt < 0 && end < data.size())
        j.tornAt = off_t(end);
    return j;
}

// The journal, open for one operation (under the root's lock). fd is invalid when there is none yet.
struct OpenJournal {
    UniqueFd fd;
    bool writable = false;
    Journal journal;
    std::string text; // as read
};

Result<OpenJournal> openJournal(const std::string& path)
{
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_APPEND;
    OpenJournal o;
    o.fd.reset(::open(path.c_str(), O_RDWR | flags));
    o.writable = o.fd.valid();
    if (!o.fd.valid()) {
        if (errno == ENOENT)
            return o;
        // A read-only root can still be read: state() and a refusal need no writing.
        if (errno != EACCES && errno != EROFS)
            return lastError("open", path);
        o.fd.reset(::open(path.c_str(), O_RDONLY | flags));
        if (!o.fd.valid())
            return errno == ENOENT ? Result<OpenJournal>(std::move(o)) : lastError("open", path);
    }
    struct stat st;
    if (::fstat(o.fd.get(), &st) != 0)
        return lastError("fstat", path);
    if (!S_ISREG(st.st_mode))
        return SysError {EINVAL, kOpNoRegular, path};
    Result<std::string> data = fileio::readAll(o.fd.get(), path);
    if (!data)
        return data.error();
    Result<Journal> j = parseJournal(*data, path);
    if (!j)
        return j.error();
    o.journal = std::move(*j);
    o.text = std::move(*data);
    return o;
}

// The refusal of a root that cannot be written, before anything is looked at.
Status rootWritable(const std::string& root)
{
    if (::faccessat(AT_FDCWD, root.c_str(), W_OK, AT_EACCESS) != 0)
        return SysError {errno, kOpRaizSinEscritura, root};
    return {};
}

// A journal open for writing, created when there is none.
Status makeWritable(OpenJournal& o, const std::string& path)
{
    if (o.writable)
        return {};
    if (o.fd.valid())
        return SysError {EACCES, "open", path}; // the root is writable, the journal itself is not
    o.fd.reset(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_APPEND, 0644));
    if (!o.fd.valid())
        return lastError("open", path);
    o.writable = true;
    o.journal = Journal {};
    o.text.clear();
    return {};
}

Status syncFd(int fd, const std::string& path)
{
    if (::fsync(fd) != 0)
        return lastError("fsync", path);
    return {};
}

// Cuts a torn last entry off, so the next entry follows a whole one.
Status dropTorn(OpenJournal& o, const std::string& path)
{
    if (o.journal.tornAt < 0)
        return {};
    if (::ftruncate(o.fd.get(), o.journal.tornAt) != 0)
        return lastError("ftruncate", path);
    o.journal.size = o.journal.tornAt;
    if (o.journal.tornAt == 0)
        o.journal.hasHeader = false;
    o.journal.tornAt = -1;
    return syncFd(o.fd.get(), path);
}

Status appendLine(int fd, const std::string& line, const std::string& path)
{
    Status s = fileio::writeAll(fd, line, path);
    if (!s)
        return s;
    return syncFd(fd, path);
}

std::string doneLine(const std::vector<int>& done)
{
    std::string s = "D";
    for (const int i : done)
        s += ' ' + std::to_string(i);
    return s + '\n';
}

bool sameTime(const struct stat& st, const FileTime& t)
{
    return st.st_mtim.tv_sec == t.sec && st.st_mtim.tv_nsec == t.nsec;
}

} // namespace

// link fails on a taken name just as RENAME_NOREPLACE does.
Status renameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return lastError("rename", to);
    if (::link(from.c_str(), to.c_str()) != 0)
        return lastError("link", to);
    crashPoint("fechas-enlazado");
    if (::unlink(from.c_str()) != 0) {
        SysError e = lastError("unlink", from);
        ::unlink(to.c_str());
        return e;
    }
    return {};
}

namespace {

// Makes the renames and times durable before the catalogue says so: a sync of each folder touched
// (on a journalling file system it commits the inodes' changes with the entries'). syncfs would
// also wait for every other program's writes on that disk.
void syncFolders(const std::set<std::string>& folders)
{
    for (const std::string& folder : folders)
        (void)fileio::syncFolder(folder);
}

std::vector<CatalogueChange> changesOf(const Entry& e, const std::vector<int>& done)
{
    std::vector<CatalogueChange> out;
    out.reserve(done.size());
    for (const int i : done) {
        const JournalFile& f = e.files[size_t(i)];
        out.push_back({dec(f.oldPath), dec(f.newPath), epochToLocal(f.newTime.sec)});
    }
    return out;
}

// Puts a done file back: old name first (never replacing), its sidecar's, then old time. A sidecar
// that cannot go back takes the photo to its new name again, the pair whole.
Status putBack(const JournalFile& f)
{
    if (f.newPath != f.oldPath) {
        Status s = renameWithoutReplacing(f.newPath, f.oldPath);
        if (!s)
            return s;
        if (!f.oldSidecar.empty()) {
            crashPoint("fechas-foto-devuelta");
            if (Status side = renameWithoutReplacing(f.newSidecar, f.oldSidecar); !side) {
                (void)renameWithoutReplacing(f.oldPath, f.newPath);
                return side;
            }
        }
    }
    return fPonerFechaArchivo(f.oldPath, f.oldTime);
}

} // namespace

Status fPonerFechaArchivo(const std::string& path, const FileTime& t)
{
    // The access time stays as it is.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(t.sec), long(t.nsec)}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return lastError("utimensat", path);
    return {};
}

int CorrectionReport::doneCount() const
{
    return int(std::count_if(files.begin(), files.end(), [](const FileOutcome& f) { return f.done; }));
}

int CorrectionReport::failedCount() const
{
    return int(files.size()) - doneCount();
}

QString prefixedPath(const QString& path, std::int64_t newTimeSec)
{
    const WallClock c = epochToLocal(newTimeSec);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + QString::asprintf("%04d%02d%02d_", c.year, c.month, c.day)
        + path.mid(slash + 1);
}

CatalogueRewrite catalogueRewriteOf(CatalogueFile& catalogue, std::function<QDateTime()> now)
{
    return [&catalogue, now = std::move(now)](std::span<const CatalogueChange> changes) -> Status {
        // One rewrite, one backup, whatever the number of distinct dates.
        std::vector<PathChange> files;
        files.reserve(changes.size());
        for (const CatalogueChange& c : changes)
            files.push_back({c.path, c.newPath, toQDateTime(c.date)});
        if (files.empty())
            return {};
        return catalogue.fActualizarDatos(files, files.front().datFecha, now());
    };
}

DateCorrection::DateCorrection(QString root, CatalogueRewrite rewrite)
    : m_root(std::move(root))
    , m_rewrite(std::move(rewrite))
{
}

namespace {

constexpr const char* kCompactPrefix = ".Lumetra.fechas.log.tmp";

// An entry's C/U and F lines.
std::string entryLines(char kind, const std::vector<JournalFile>& files, std::int64_t madeAt)
{
    std::string text(1, kind);
    text += ' ' + std::to_string(files.size());
    if (madeAt > 0)
        text += ' ' + std::to_string(madeAt);
    text += '\n';
    for (const JournalFile& f : files) {
        text += "F " + escapePath(f.oldPath) + '\t' + escapePath(f.newPath) + '\t' + formatTime(f.oldTime)
            + '\t' + formatTime(f.newTime) + '\n';
        if (!f.oldSidecar.empty())
            text += "S " + escapePath(f.oldSidecar) + '\t' + escapePath(f.newSidecar) + '\n';
    }
    return text;
}

std::string sealLine(std::string_view lines)
{
    char seal[24];
    std::snprintf(seal, sizeof seal, "P %016llx\n", static_cast<unsigned long long>(fnv1a(lines)));
    return seal;
}

// What deshacer acts on: the last entry that changed a file, and which of its files: for a
// correction the files it changed, for an undo those it has not put back yet.
struct UndoTarget {
    const Entry* entry = nullptr;
    std::vector<int> files;
};

std::optional<UndoTarget> undoTarget(const Journal& j)
{
    if (j.entries.empty() || !j.entries.back().finished)
        return std::nullopt;
    for (auto it = j.entries.rbegin(); it != j.entries.rend(); ++it) {
        if (it->done.empty())
            continue; // changed nothing: the entry before is still the last change
        UndoTarget t {&*it, {}};
        if (!isUndoKind(it->kind)) {
            t.files = it->done;
        } else {
            std::vector<bool> undone(it->files.size());
            for (const int i : it->done)
                undone[size_t(i)] = true;
            for (size_t i = 0; i < undone.size(); ++i)
                if (!undone[i])
                    t.files.push_back(int(i));
        }
        if (t.files.empty())
            return std::nullopt;
        return t;
    }
    return std::nullopt;
}

// One step of an entry, on the paths' bytes (a name that is not UTF-8 has no QString that gives it
// back).
struct ByteCorrection {
    std::string from, to;
    FileTime time;
    bool keepTime = false; // the file's own time stays (a mending of names)
    // An undo's: the sidecar's names as the entry undone left them, and where it goes back to. A
    // correction finds a renamed file's sidecar itself.
    std::string sidecarFrom, sidecarTo;
};

// Each file of the target from the name the entry left it with back to the one before the correction.
std::vector<ByteCorrection> undoPlan(const UndoTarget& t)
{
    std::vector<ByteCorrection> back;
    for (const int i : t.files) {
        const JournalFile& f = t.entry->files[size_t(i)];
        if (!isUndoKind(t.entry->kind))
            back.push_back({f.newPath, f.oldPath, f.oldTime, false, f.newSidecar, f.oldSidecar});
        else // the undo's own step for it, not made yet
            back.push_back({f.oldPath, f.newPath, f.newTime, false, f.oldSidecar, f.newSidecar});
    }
    // Names were mended deepest first, each path under its folders' old names. They are put back in
    // the same order, each under the names its folders have now (mended too, when they were).
    if (t.entry->kind == 'N') {
        for (size_t k = 0; k < back.size(); ++k) {
            for (size_t j = k + 1; j < back.size(); ++j) {
                const std::string& now = back[j].from; // the folder's mended name
                const std::string& before = back[j].to;
                for (std::string* p : {&back[k].from, &back[k].to})
                    if (p->size() > before.size() && p->compare(0, before.size(), before) == 0
                        && (*p)[before.size()] == '/')
                        *p = now + p->substr(before.size());
            }
        }
    }
    return back;
}

// Lexically inside the root (which ends with "/"), as the catalogue lists its files.
bool insideRoot(const QString& root, const QString& path)
{
    return path.size() > root.size() && path.startsWith(root) && QDir::cleanPath(path) == path;
}

// The journal as it was before an entry that changed nothing: cut back, or gone if it was empty.
void forgetEntry(OpenJournal& o, off_t before, const std::string& path)
{
    if (before == 0) {
        ::unlink(path.c_str());
    } else if (::ftruncate(o.fd.get(), before) == 0) {
        ::fsync(o.fd.get());
    }
    o.journal.size = before;
}

// The journal replaced by one finished entry, once it has changed a file: the entries before it are
// of no more use (one level of undo). Atomic, so a crash leaves one journal or the other, both good;
// a failure leaves the longer one.
void compactTo(const std::string& path, const std::string& lines, const std::vector<int>& done)
{
    fileio::ReplaceOptions options;
    options.tempPrefix = kCompactPrefix;
    (void)fileio::replaceAtomically(
        path, std::string(kHeader) + '\n' + lines + sealLine(lines) + doneLine(done), options);
}

} // namespace

Result<JournalState> DateCorrection::state() const
{
    const std::string path = enc(journalPath());
    Result<std::string> data = fileio::readFile(path, fileio::Links::Refuse);
    if (!data) {
        if (data.error().errnum == ENOENT)
            return JournalState {};
        return data.error();
    }
    Result<Journal> j = parseJournal(*data, path);
    if (!j)
        return j.error();
    JournalState s;
    if (j->entries.empty())
        return s;
    s.exists = true;
    s.unfinished = !j->entries.back().finished;
    if (const std::optional<UndoTarget> t = undoTarget(*j)) {
        s.canUndo = true;
        s.lastFileCount = int(t->files.size());
        s.lastMadeAt = t->entry->madeAt;
        s.lastIsNames = namesOnly(t->entry->kind);
    }
    return s;
}

namespace {

// EEXIST when a name is taken (by anything, a dangling link too), the error when it cannot be told.
std::optional<SysError> nameTaken(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0)
        return SysError {EEXIST, "rename", path};
    if (errno != ENOENT)
        return lastError("stat", path);
    return std::nullopt;
}

// The sidecar a step moves, if any: an undo's as its entry recorded it (when it is still there; one
// removed since does not keep the photo from going back), a correction's found beside the file. An
// edited copy's sidecar is its original's, and stays with the original while that is there; a
// sidecar that is a link is not moved.
void sidecarOfStep(const ByteCorrection& step, char kind, std::string& from, std::string& to)
{
    if (kind != 'C') {
        struct stat st;
        if (::lstat(step.sidecarFrom.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            from = step.sidecarFrom;
            to = step.sidecarTo;
        }
        return;
    }
    const std::optional<dates::Sidecar> side = dates::locateSidecar(step.from);
    if (!side)
        return;
    struct stat st;
    if (!side->originalPath.empty() && ::lstat(side->originalPath.c_str(), &st) == 0)
        return;
    if (::lstat(side->path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    from = side->path;
    to = step.to + side->suffix;
}

struct Engine {
    const std::string& journalPath;
    const QString& root;
    const CatalogueRewrite& rewrite;
    std::int64_t now = 0; // when the entry is made, 0 when no clock was given

    Result<CorrectionReport> run(OpenJournal& o, char kind, std::span<const ByteCorrection> files)
    {
        if (!o.journal.entries.empty() && !o.journal.entries.back().finished)
            return SysError {EBUSY, "open", journalPath};
        CorrectionReport report;
        report.files.resize(files.size());

        // Look at every file first: one outside the root, gone, not a regular file, or whose new name
        // is taken fails here and is not in the entry.
        Entry e;
        e.kind = kind;
        e.madeAt = now;
        std::vector<size_t> where; // position in files of each entry line
        std::vector<ino_t> inodes;
        std::set<std::string> taken;
        for (size_t i = 0; i < files.size(); ++i) {
            FileOutcome& out = report.files[i];
            const std::string& from = files[i].from;
            const std::string& to = files[i].to;
            out.path = dec(from);
            out.newPath = dec(to);
            if (!insideRoot(root, out.path) || !insideRoot(root, out.newPath)) {
                out.error = SysError {EPERM, kOpFueraDeRaiz, from};
                continue;
            }
            struct stat st;
            if (::lstat(from.c_str(), &st) != 0) {
                out.error = lastError("stat", from);
                continue;
            }
            if (!isFileOrFolder(st, kind)) {
                out.error = SysError {EINVAL, kOpNoRegular, from};
                continue;
            }
            const FileTime oldTime {st.st_mtim.tv_sec, int(st.st_mtim.tv_nsec)};
            const FileTime newTime = files[i].keepTime ? oldTime : files[i].time;
            if (newTime.nsec < 0 || newTime.nsec > 999999999) {
                out.error = SysError {EINVAL, "utimensat", from};
                continue;
            }
            if (taken.count(from) || (to != from && taken.count(to))) {
                out.error = SysError {EEXIST, "rename", to};
                continue;
            }
            if (to != from) {
                if (std::optional<SysError> t = nameTaken(to)) {
                    out.error = std::move(t);
                    continue;
                }
            }
            // A renamed file takes its sidecar along, under its new name and the same suffix form,
            // whole: the first form the pairing looks for. Either new name taken: neither moves.
            std::string sideFrom, sideTo;
            if (to != from && !namesOnly(kind))
                sidecarOfStep(files[i], kind, sideFrom, sideTo);
            if (!sideFrom.empty()) {
                if (taken.count(sideFrom) || taken.count(sideTo)) {
                    out.error = SysError {EEXIST, "rename", sideTo};
                    continue;
                }
                if (std::optional<SysError> t = nameTaken(sideTo)) {
                    out.error = std::move(t);
                    continue;
                }
                taken.insert(sideFrom);
                taken.insert(sideTo);
            }
            taken.insert(from);
            taken.insert(to);
            e.files.push_back({from, to, oldTime, newTime, sideFrom, sideTo});
            where.push_back(i);
            inodes.push_back(st.st_ino);
        }
        // Nothing to change writes nothing, not even an empty journal.
        if (e.files.empty())
            return report;

        // The entry, on disk before the first file is touched, after the entries before it: they stay
        // in force until this one has changed a file.
        if (Status s = makeWritable(o, journalPath); !s)
            return s.error();
        if (Status s = dropTorn(o, journalPath); !s)
            return s.error();
        const off_t before = o.journal.size;
        const std::string lines = entryLines(kind, e.files, e.madeAt);
        Status s = fileio::writeAll(o.fd.get(),
            (o.journal.hasHeader ? std::string() : std::string(kHeader) + '\n') + lines, journalPath);
        if (s)
            s = syncFd(o.fd.get(), journalPath);
        if (s && before == 0)
            s = fileio::syncFolder(fileio::folderOf(journalPath));
        crashPoint("fechas-diario");
        if (s)
            s = appendLine(o.fd.get(), sealLine(lines), journalPath);
        if (!s) {
            // Whatever part of the entry reached the disk is a torn entry: cut off now.
            forgetEntry(o, before, journalPath);
            return s.error();
        }
        crashPoint("fechas-diario-sellado");

        std::vector<int> done;
        std::set<std::string> folders;
        // A photo left apart from its sidecar: the entry stays open, for the recovery to make the
        // pair whole at the next start.
        bool split = false;
        for (size_t k = 0; k < e.files.size(); ++k) {
            const JournalFile& f = e.files[k];
            FileOutcome& out = report.files[where[k]];
            crashPoint("fechas-antes-archivo");
            if (Status s = correctOne(f, inodes[k], kind, &split); !s) {
                out.error = s.error();
                continue;
            }
            out.done = true;
            done.push_back(int(k));
            folders.insert(fileio::folderOf(f.newPath));
        }

        if (!done.empty()) {
            syncFolders(folders);
            crashPoint("fechas-antes-catalogo");
            const std::vector<CatalogueChange> changes = changesOf(e, done);
            if (Status rs = namesOnly(kind) ? Status {} : rewrite(changes); !rs) {
                // The catalogue still describes the old files: put them back so it stays true.
                report.catalogueError = rs.error();
                std::vector<int> still;
                for (const int k : done) {
                    FileOutcome& out = report.files[where[size_t(k)]];
                    if (Status b = putBack(e.files[size_t(k)]); !b) {
                        still.push_back(k);
                        continue;
                    }
                    out.done = false;
                    out.error = rs.error();
                }
                syncFolders(folders);
                done = still;
            }
            crashPoint("fechas-antes-marca");
        }
        if (split)
            return report;
        if (done.empty()) {
            // It changed nothing: the journal is as it was, the last change still the one to undo.
            forgetEntry(o, before, journalPath);
            return report;
        }
        // Not synced, and a failure to write it is no failure of the correction: files and catalogue
        // agree already, and an entry found open at the next start is confirmed from the disk.
        (void)fileio::writeAll(o.fd.get(), doneLine(done), journalPath);
        if (before > 0)
            compactTo(journalPath, lines, done);
        return report;
    }

    // Time, time read back, name, the sidecar's name; the old time (and name) back when a later step
    // fails. *split: the photo moved, its sidecar did not, and the photo could not go back.
    static Status correctOne(const JournalFile& f, ino_t inode, char kind, bool* split = nullptr)
    {
        struct stat st;
        if (::lstat(f.oldPath.c_str(), &st) != 0)
            return lastError("stat", f.oldPath);
        if (!isFileOrFolder(st, kind) || st.st_ino != inode)
            return SysError {ESTALE, "stat", f.oldPath};
        if (Status s = fPonerFechaArchivo(f.oldPath, f.newTime); !s)
            return s.error();
        crashPoint("fechas-hora-puesta");
        std::optional<SysError> failure;
        if (::lstat(f.oldPath.c_str(), &st) != 0)
            failure = lastError("stat", f.oldPath);
        else if (!sameTime(st, f.newTime))
            // The file system keeps no such time (ext4 clamps years past 2446, reporting success).
            failure = SysError {EOVERFLOW, "utimensat", f.oldPath};
        else if (f.newPath != f.oldPath) {
            if (Status r = renameWithoutReplacing(f.oldPath, f.newPath); !r)
                failure = r.error();
        }
        if (failure) {
            (void)fPonerFechaArchivo(f.oldPath, f.oldTime);
            return *failure;
        }
        if (!f.oldSidecar.empty()) {
            crashPoint("fechas-foto-renombrada");
            if (Status r = renameWithoutReplacing(f.oldSidecar, f.newSidecar); !r) {
                // The pair moves whole or not at all: the photo comes back.
                if (!renameWithoutReplacing(f.newPath, f.oldPath)) {
                    if (split)
                        *split = true;
                    return r.error();
                }
                (void)fPonerFechaArchivo(f.oldPath, f.oldTime);
                return r.error();
            }
        }
        crashPoint("fechas-renombrado");
        return {};
    }
};

// The writers' lock, then the root's own refusal when it cannot be written.
Result<RootLock> lockForWriting(const QString& root)
{
    Result<RootLock> lock = RootLock::acquire(enc(root));
    if (!lock)
        return lock.error();
    if (Status w = rootWritable(enc(root)); !w)
        return w.error();
    AtomicFile::removeStale(enc(root), kCompactPrefix);
    return lock;
}

// A new entry (a correction or a mending of names): under the writers' lock, on the journal as it is.
Result<CorrectionReport> runNewEntry(const QString& root, const CatalogueRewrite& rewrite,
    const std::function<QDateTime()>& clock, char kind, std::span<const ByteCorrection> steps)
{
    const std::string path = enc(root + QLatin1String(kJournalName));
    Result<RootLock> lock = lockForWriting(root);
    if (!lock)
        return lock.error();
    Result<OpenJournal> o = openJournal(path);
    if (!o)
        return o.error();
    Engine engine {path, root, rewrite, clock ? clock().toSecsSinceEpoch() : 0};
    return engine.run(*o, kind, steps);
}

} // namespace

Result<CorrectionReport> DateCorrection::correct(std::span<const FileCorrection> files)
{
    if (files.empty())
        return CorrectionReport {};
    std::vector<ByteCorrection> steps;
    steps.reserve(files.size());
    for (const FileCorrection& f : files)
        steps.push_back({enc(f.path), enc(f.newPath), f.newTime, false, {}, {}});
    return runNewEntry(m_root, m_rewrite, m_clock, 'C', steps);
}

Result<CorrectionReport> DateCorrection::undoLast()
{
    const std::string path = enc(journalPath());
    Result<RootLock> lock = RootLock::acquire(enc(m_root));
    if (!lock)
        return lock.error();
    Result<OpenJournal> o = openJournal(path);
    if (!o)
        return o.error();
    const auto& entries = o->journal.entries;
    if (!entries.empty() && !entries.back().finished)
        return SysError {EBUSY, "open", path};
    const std::optional<UndoTarget> target = undoTarget(o->journal);
    if (!target)
        return SysError {ENOENT, "open", path};
    const std::vector<ByteCorrection> back = undoPlan(*target);
    const char kind = namesOnly(target->entry->kind) ? 'R' : 'U';
    if (Status w = rootWritable(enc(m_root)); !w)
        return w.error();
    AtomicFile::removeStale(enc(m_root), kCompactPrefix);
    Engine engine {path, m_root, m_rewrite, m_clock ? m_clock().toSecsSinceEpoch() : 0};
    return engine.run(*o, kind, back);
}

Result<CorrectionReport> DateCorrection::renameNames(std::span<const NameChange> names)
{
    if (names.empty())
        return CorrectionReport {};
    std::vector<ByteCorrection> steps;
    steps.reserve(names.size());
    for (const NameChange& n : names)
        steps.push_back({n.from, n.to, {}, true, {}, {}});
    return runNewEntry(m_root, m_rewrite, m_clock, 'N', steps);
}

bool DateCorrection::recoveryDue() const
{
    const std::string path = enc(journalPath());
    Result<std::string> data = fileio::readFile(path, fileio::Links::Refuse);
    if (!data)
        return data.error().errnum != ENOENT;
    const Result<Journal> j = parseJournal(*data, path);
    return !(j && j->tornAt < 0 && (j->entries.empty() || j->entries.back().finished));
}

namespace {

// Takes a file's sidecar to its photo's new name (toNew) or back to its old one, from wherever a crash
// left it: halfway through a move (one file under both names) it is finished first. A sidecar found
// under neither name was removed by someone else, and the photo goes on without it.
Status sidecarFollows(const JournalFile& f, bool toNew)
{
    if (f.oldSidecar.empty())
        return {};
    struct stat stOld, stNew;
    bool atOld = ::lstat(f.oldSidecar.c_str(), &stOld) == 0 && S_ISREG(stOld.st_mode);
    const bool atNew = ::lstat(f.newSidecar.c_str(), &stNew) == 0 && S_ISREG(stNew.st_mode);
    if (atOld && atNew && stOld.st_dev == stNew.st_dev && stOld.st_ino == stNew.st_ino) {
        if (::unlink(f.oldSidecar.c_str()) != 0)
            return lastError("unlink", f.oldSidecar);
        atOld = false;
    }
    if (toNew && !atNew && atOld)
        return renameWithoutReplacing(f.oldSidecar, f.newSidecar);
    if (!toNew && !atOld && atNew)
        return renameWithoutReplacing(f.newSidecar, f.oldSidecar);
    return {};
}

} // namespace

Result<std::optional<DateCorrection::Recovery>> DateCorrection::recover()
{
    const std::string path = enc(journalPath());
    // Most starts find nothing to do, and need not wait while another window or lumetra-cli works.
    if (!recoveryDue())
        return std::optional<Recovery>();
    Result<RootLock> lock = RootLock::acquire(enc(m_root));
    if (!lock)
        return lock.error();
    Result<OpenJournal> o = openJournal(path);
    if (!o)
        return o.error();
    if (!o->fd.valid())
        return std::optional<Recovery>();
    if (o->writable) {
        if (Status s = dropTorn(*o, path); !s)
            return s.error();
    }
    if (o->journal.entries.empty() || o->journal.entries.back().finished)
        return std::optional<Recovery>();
    if (Status w = rootWritable(enc(m_root)); !w)
        return w.error();
    if (!o->writable)
        return SysError {EACCES, "open", path};

    const Entry& e = o->journal.entries.back();
    Recovery r;
    r.undo = isUndoKind(e.kind);
    r.names = namesOnly(e.kind);
    std::vector<int> done;
    std::set<std::string> folders;
    const auto fNotar = [&r](const SysError& error) {
        if (!r.fileError)
            r.fileError = error;
    };
    // A step that fails leaves its file as the crash left it: counted apart, and the entry stays open
    // so that the next start tries again.
    const auto fFallo = [&](const Status& s) {
        if (s)
            return false;
        fNotar(s.error());
        ++r.failed;
        return true;
    };
    // The file under the entry's old name, given its old time back (as before the entry).
    const auto fDevolver = [&](const JournalFile& f, const struct stat& st) {
        if (sameTime(st, f.oldTime) || !fFallo(fPonerFechaArchivo(f.oldPath, f.oldTime)))
            ++r.putBack;
    };
    // In a mending of names each path is written under its folders' names as they were when it was
    // renamed (a folder comes after the names under it): where the crash left each folder, the
    // paths under it follow.
    std::vector<JournalFile> where(e.files);
    if (namesOnly(e.kind)) {
        std::vector<std::pair<std::string, std::string>> moved; // a folder as written, where it is
        const auto fAhora = [&moved](const std::string& p) {
            size_t best = 0;
            const std::pair<std::string, std::string>* m = nullptr;
            for (const auto& s : moved)
                if (s.first.size() > best && p.size() > s.first.size()
                    && p.compare(0, s.first.size(), s.first) == 0 && p[s.first.size()] == '/') {
                    best = s.first.size();
                    m = &s;
                }
            return m ? m->second + p.substr(best) : p;
        };
        const auto exists = [](const std::string& p) {
            struct stat st;
            return ::lstat(p.c_str(), &st) == 0;
        };
        for (size_t j = e.files.size(); j-- > 0;) {
            where[j].oldPath = fAhora(e.files[j].oldPath);
            where[j].newPath = fAhora(e.files[j].newPath);
            const bool atNew = exists(where[j].newPath) && !exists(where[j].oldPath);
            moved.push_back({e.files[j].oldPath, atNew ? where[j].newPath : where[j].oldPath});
        }
    }
    for (size_t k = 0; k < e.files.size(); ++k) {
        const JournalFile& f = where[k];
        struct stat stNew, stOld;
        const bool atNew = ::lstat(f.newPath.c_str(), &stNew) == 0 && isFileOrFolder(stNew, e.kind);
        const bool atOld = f.newPath != f.oldPath && ::lstat(f.oldPath.c_str(), &stOld) == 0
            && isFileOrFolder(stOld, e.kind);
        if (f.newPath == f.oldPath) {
            if (!atNew) {
                ++r.missing;
            } else if (sameTime(stNew, f.newTime)) {
                done.push_back(int(k));
                ++r.keptChanged;
            } else if (!r.undo) {
                fDevolver(f, stNew);
            } else if (Status t = fPonerFechaArchivo(f.newPath, f.newTime); t) {
                // An undo is finished: this file's old time back.
                done.push_back(int(k));
                ++r.keptChanged;
            } else {
                fNotar(t.error());
                fDevolver(f, stNew);
            }
            continue;
        }
        folders.insert(fileio::folderOf(f.newPath));
        // The photo under its new name, its time as the entry meant it: the sidecar follows it there,
        // or when it cannot, the photo goes back to its old name and old time.
        const auto fEnSuSitio = [&](const struct stat& st) {
            if (!sameTime(st, f.newTime) && fFallo(fPonerFechaArchivo(f.newPath, f.newTime)))
                return;
            if (Status side = sidecarFollows(f, true); !side) {
                fNotar(side.error());
                if (fFallo(renameWithoutReplacing(f.newPath, f.oldPath))
                    || fFallo(fPonerFechaArchivo(f.oldPath, f.oldTime)))
                    return;
                ++r.putBack;
                return;
            }
            done.push_back(int(k));
            ++r.keptChanged;
        };
        if (atNew && atOld && stNew.st_dev == stOld.st_dev && stNew.st_ino == stOld.st_ino) {
            // Stopped between the second name and the removal of the first: finish the move.
            if (fFallo(::unlink(f.oldPath.c_str()) == 0 ? Status {} : lastError("unlink", f.oldPath)))
                continue;
            fEnSuSitio(stNew);
        } else if (atOld && r.undo && !atNew) {
            // An undo is finished: the file not put back yet is put back now, never replacing one, its
            // sidecar first gathered beside it under the name it had.
            if (fFallo(sidecarFollows(f, false)))
                continue;
            const Status s = Engine::correctOne(f, stOld.st_ino, e.kind);
            if (s) {
                done.push_back(int(k));
                ++r.keptChanged;
                continue;
            }
            fNotar(s.error());
            struct stat st;
            if (::lstat(f.oldPath.c_str(), &st) == 0 && isFileOrFolder(st, e.kind))
                fDevolver(f, st);
            else
                ++r.missing;
        } else if (atOld) {
            // Under its old name (its new name free, or taken by another file): the old time back, and
            // the sidecar back beside it.
            if (atNew && r.undo)
                fNotar(SysError {EEXIST, "rename", f.newPath});
            if (fFallo(sidecarFollows(f, false)))
                continue;
            fDevolver(f, stOld);
        } else if (atNew) {
            fEnSuSitio(stNew);
        } else {
            ++r.missing;
        }
    }
    if (!done.empty()) {
        syncFolders(folders);
        if (Status s = namesOnly(e.kind) ? Status {} : m_rewrite(changesOf(e, done)); !s) {
            // Left open: the next start tries again.
            r.catalogueError = s.error();
            return std::optional<Recovery>(r);
        }
    }
    // With a file left unresolved the entry stays open; the catalogue already describes the files
    // done, and rewriting it for them again next time finds their old paths gone and changes nothing.
    if (r.failed == 0) {
        if (Status s = appendLine(o->fd.get(), doneLine(done), path); !s)
            r.catalogueError = s.error();
        else if (!done.empty() && o->journal.entries.size() > 1)
            compactTo(path, entryLines(e.kind, e.files, e.madeAt), done);
    }
    return std::optional<Recovery>(r);
}

QString recoveryMessage(const DateCorrection::Recovery& r)
{
    QString s;
    if (r.names && r.undo) {
        s = QStringLiteral("Deshacer el último cambio de los nombres que no son UTF-8 no terminó; ahora ha "
                           "terminado. Nombres devueltos a su estado anterior: %1.")
                .arg(r.keptChanged);
        if (r.putBack)
            s += QStringLiteral("\r\nNombres que siguen cambiados, porque no se han podido devolver (se "
                                "puede volver a deshacer): %1.")
                     .arg(r.putBack);
    } else if (r.names) {
        // A mending is told as one: saying "corrección de fechas" here named a command the user never ran.
        s = QStringLiteral("El último cambio de los nombres que no son UTF-8 no terminó. Nombres que quedan "
                           "cambiados: %1. Nombres devueltos a su estado anterior: %2.")
                .arg(r.keptChanged)
                .arg(r.putBack);
    } else if (r.undo) {
        s = QStringLiteral("Deshacer la última corrección de fechas no terminó; ahora ha terminado. Ficheros "
                           "devueltos a su estado anterior: %1.")
                .arg(r.keptChanged);
        if (r.putBack)
            s += QStringLiteral("\r\nFicheros que siguen corregidos, porque no se han podido devolver (se "
                                "puede volver a deshacer): %1.")
                     .arg(r.putBack);
    } else {
        s = QStringLiteral("La última corrección de fechas no terminó. Ficheros que quedan cambiados: %1. "
                           "Ficheros devueltos a su estado anterior: %2.")
                .arg(r.keptChanged)
                .arg(r.putBack);
    }
    if (r.missing)
        s += QStringLiteral("\r\nFicheros no encontrados: %1.").arg(r.missing);
    if (r.failed)
        s += QStringLiteral("\r\nFicheros que no se han podido arreglar (se intentará de nuevo al volver a "
                            "empezar): %1.")
                 .arg(r.failed);
    if (r.fileError && (r.failed || r.putBack))
        s += QStringLiteral("\r\n") + fTextoError(*r.fileError);
    if (r.catalogueError)
        s += QStringLiteral("\r\n\r\nNo se ha podido actualizar la lista de archivos:\r\n")
            + fTextoError(*r.catalogueError);
    return s;
}

QString journalRefusedMessage(const SysError& error)
{
    // The program's own refusals (another writer at work, a read-only root) say it all themselves.
    if (error.operation == kOpCarpetaOcupada || error.operation == kOpRaizSinEscritura)
        return fTextoError(error);
    return QStringLiteral("No se puede leer el registro de correcciones de fechas; no se ha cambiado "
                          "ningún fichero.\r\n")
        + fTextoError(error);
}

Status checkCorrectable(const QString& root, const QString& path)
{
    if (!insideRoot(root, path))
        return SysError {EPERM, kOpFueraDeRaiz, enc(path)};
    struct stat st;
    if (::lstat(enc(path).c_str(), &st) != 0)
        return lastError("lstat", enc(path));
    if (!S_ISREG(st.st_mode))
        return SysError {EINVAL, kOpNoRegular, enc(path)};
    return {};
}

} // namespace lumetra
