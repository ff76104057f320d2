// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A root folder with photos of known times and a catalogue that lists them, and the checks that the
// files on disk, their times and the catalogue agree.

#include "catalogue/CatalogueFile.h"
#include "catalogue/DateCorrection.h"
#include "catalogue/LocalTime.h"
#include "support/AsNobody.h"
#include "support/FakePlatform.h"
#include "support/StdFiles.h"

#include "support/QtPrint.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>
#include <vector>

namespace lumetra {
inline void PrintTo(const FileTime& t, std::ostream* os)
{
    *os << t.sec << '.' << t.nsec;
}
} // namespace lumetra

namespace lumetra::test {

// Every date of these tests is Madrid time (useMadridTime).

struct DiskFile {
    bool exists = false;
    FileTime mtime;
    FileTime atime;
    QByteArray bytes;
};

inline DiskFile onDisk(const QString& path)
{
    DiskFile d;
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return d;
    d.exists = true;
    d.mtime = {st.st_mtim.tv_sec, int(st.st_mtim.tv_nsec)};
    d.atime = {st.st_atim.tv_sec, int(st.st_atim.tv_nsec)};
    // O_NOATIME: looking at the bytes must not move the access time the test checks.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOATIME | O_CLOEXEC);
    if (fd >= 0) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            d.bytes.append(buf, n);
        ::close(fd);
    }
    return d;
}

inline void setTimes(const QString& path, FileTime mtime, FileTime atime)
{
    const struct timespec t[2]
        = {{time_t(atime.sec), long(atime.nsec)}, {time_t(mtime.sec), long(mtime.nsec)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), t, 0), 0);
}

// The catalogue as records: path -> (date line, size line), in file order.
struct Record {
    QString path, date, size;
};
inline std::vector<Record> readCatalogue(const QString& file)
{
    QFile f(file);
    std::vector<Record> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (qsizetype i = 0; i + 2 < lines.size(); i += 3)
        out.push_back({QString::fromUtf8(lines[i].chopped(1)), QString::fromUtf8(lines[i + 1].chopped(1)),
            QString::fromUtf8(lines[i + 2].chopped(1))});
    return out;
}

class DatefixRoot {
public:
    // n photos "IMG_0001.JPG"... in two subfolders, times a day apart with odd nanoseconds, each with
    // its own access time; a catalogue listing them and one more file that no correction touches.
    explicit DatefixRoot(int n, const QString& base = {})
    {
        m_dir = base.isEmpty() ? std::make_unique<QTemporaryDir>()
                               : std::make_unique<QTemporaryDir>(base + "/r-XXXXXX");
        root = m_dir->path() + '/';
        QDir(root).mkpath(QStringLiteral("a"));
        QDir(root).mkpath(QStringLiteral("b"));
        QByteArray cat;
        for (int i = 0; i < n; ++i) {
            const QString p = root + (i % 2 ? "b/" : "a/") + QString::asprintf("IMG_%04d.JPG", i + 1);
            QFile f(p);
            if (!f.open(QIODevice::WriteOnly))
                ADD_FAILURE() << "cannot create " << p.toStdString();
            f.write(QByteArray("photo ") + QByteArray::number(i));
            f.close();
            const FileTime mt {1272708000 + std::int64_t(i) * 86400, 123456789 + i};
            setTimes(p, mt, {1300000000 + i, 5});
            // One read, as the date analysis makes: under relatime it moves the access time past the
            // change time, where later reads leave it. From then on only a correction could move it.
            QFile r(p);
            if (r.open(QIODevice::ReadOnly))
                r.read(1);
            paths.push_back(p);
            cat += QFile::encodeName(p) + "\r\n" + formatCatalogue(epochToLocal(mt.sec)).toLatin1() + "\r\n "
                + QByteArray::number(6 + QByteArray::number(i).size()) + " \r\n";
        }
        cat += QFile::encodeName(root + "notas.txt") + "\r\n2001/01/01 00:00:00\r\n 5 \r\n";
        QFile c(catalogueFile());
        if (!c.open(QIODevice::WriteOnly) || c.write(cat) != cat.size())
            ADD_FAILURE() << "cannot write the catalogue";
        c.close();
        platform.ahora = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
        catalogue = std::make_unique<CatalogueFile>(root, true);
        for (const QString& p : paths)
            before[p] = onDisk(p);
        catalogueBefore = readCatalogue(catalogueFile());
    }

    QString catalogueFile() const { return root + "Lumetra.dat"; }
    CatalogueRewrite rewrite()
    {
        return catalogueRewriteOf(*catalogue, [this] { return platform.fAhora(); });
    }
    DateCorrection correction() { return DateCorrection(root, rewrite()); }

    // The correction of plan run in a child that is killed at the step killAt names
    // ("fechas-renombrado:1"), as a crash cuts it: an entry left for the recovery. False when the
    // child did not die there.
    bool crashedCorrection(const std::vector<FileCorrection>& plan, const char* killAt)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("LUMETRA_KILL_AT", killAt, 1);
            (void)correction().correct(plan);
            ::_exit(0);
        }
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
    }

    // The plan the dialog makes for a date: every file, "yyyyMMdd_" prefixed.
    std::vector<FileCorrection> plan(std::int64_t t, int count = -1) const
    {
        std::vector<FileCorrection> v;
        for (int i = 0; i < (count < 0 ? int(paths.size()) : count); ++i)
            v.push_back({paths[size_t(i)], prefixedPath(paths[size_t(i)], t), {t, 0}});
        return v;
    }

    // Each file is as it was (old name, old time, old access time, same bytes) or as the plan meant it
    // (new name, new time, same access time and bytes), never both or neither, and the catalogue lists
    // exactly the names on disk with their times. Returns how many were changed.
    int expectConsistent(const std::vector<FileCorrection>& plan) const
    {
        int changed = 0;
        std::map<QString, QString> expected; // path -> date line
        for (const FileCorrection& f : plan) {
            const DiskFile& was = before.at(f.path);
            const DiskFile atOld = onDisk(f.path);
            const DiskFile atNew = onDisk(f.newPath);
            if (atNew.exists && !atOld.exists) {
                ++changed;
                EXPECT_EQ(atNew.mtime, f.newTime) << f.newPath.toStdString();
                if (checkAccessTime) {
                    EXPECT_EQ(atNew.atime, was.atime) << f.newPath.toStdString();
                }
                EXPECT_EQ(atNew.bytes, was.bytes);
                expected[f.newPath] = formatCatalogue(epochToLocal(f.newTime.sec));
            } else {
                EXPECT_TRUE(atOld.exists && !atNew.exists) << f.path.toStdString();
                EXPECT_EQ(atOld.mtime, was.mtime) << f.path.toStdString();
                if (checkAccessTime) {
                    EXPECT_EQ(atOld.atime, was.atime) << f.path.toStdString();
                }
                EXPECT_EQ(atOld.bytes, was.bytes);
                expected[f.path] = formatCatalogue(epochToLocal(was.mtime.sec));
            }
        }
        const std::vector<Record> now = readCatalogue(catalogueFile());
        EXPECT_EQ(now.size(), catalogueBefore.size());
        for (size_t i = 0; i < now.size() && i < catalogueBefore.size(); ++i) {
            const auto it = expected.find(now[i].path);
            if (it == expected.end()) {
                // Not a planned file's record: byte for byte the old one.
                EXPECT_EQ(now[i].path, catalogueBefore[i].path);
                EXPECT_EQ(now[i].date, catalogueBefore[i].date);
            } else {
                EXPECT_EQ(now[i].date, it->second) << now[i].path.toStdString();
                expected.erase(it);
            }
            EXPECT_EQ(now[i].size, catalogueBefore[i].size);
        }
        EXPECT_TRUE(expected.empty()) << "files on disk the catalogue does not list: " << expected.size();
        return changed;
    }

    // Every file under its first name with its first times, and the catalogue's records as they were.
    void expectAsBefore() const
    {
        for (const QString& p : paths) {
            const DiskFile d = onDisk(p);
            EXPECT_TRUE(d.exists) << p.toStdString();
            EXPECT_EQ(d.mtime, before.at(p).mtime) << p.toStdString();
            if (checkAccessTime) {
                EXPECT_EQ(d.atime, before.at(p).atime) << p.toStdString();
            }
        }
        const std::vector<Record> now = readCatalogue(catalogueFile());
        ASSERT_EQ(now.size(), catalogueBefore.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i].path, catalogueBefore[i].path);
            EXPECT_EQ(now[i].date, catalogueBefore[i].date);
            EXPECT_EQ(now[i].size, catalogueBefore[i].size);
        }
    }

    FakePlatform platform;
    // Off where the program itself reads the photos after a correction (thumbnails, the full view):
    // the correction's change time lets the first read move the access time.
    bool checkAccessTime = true;
    QString root;
    std::vector<QString> paths;
    std::map<QString, DiskFile> before;
    std::vector<Record> catalogueBefore;
    std::unique_ptr<CatalogueFile> catalogue;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace lumetra::test
