// SPDX-License-Identifier: GPL-3.0-or-later
// The scan on a pool must give what the one-thread walk gives: the same bytes, items, messages (in
// order) and result, on ordinary and on hostile trees.
#include "catalogue/ParallelWalk.h"
#include "TestUtil.h"
#include "catalogue/ErrorText.h"
#include "catalogue/FolderReader.h"
#include "catalogue/mdlMain.h"
#include "support/SmallTmpfs.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace lumetra;
using namespace lumetra::test;

namespace {

struct Outcome {
    bool complete = false;
    bool written = false;
    QByteArray bytes;
    QStringList messages; // errors and names left out, in the order they were reported
    QStringList folders; // sorted: the pool reads them in any order
    QList<QVariant> items;
};

// threads == 1 is the reference: the one-thread walk itself.
Outcome scan(int threads, WalkParams p, const QString& out, bool withItems = false)
{
    Outcome r;
    p.outputFile = out;
    WalkObserver d;
    d.onError = [&](const SysError& e) { r.messages << fTextoError(e); };
    d.onOmitted = [&](const QByteArray& path) { r.messages << "omitido: " + fRutaEscapada(path); };
    d.onFolder = [&](const QString& s) { r.folders << s; };
    QList<QVariant>* items = withItems ? &r.items : nullptr;
    const int fd = ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    const WalkResult w = threads == 1 ? fRecorrer(p.folder, p, d, fd, items)
                                      : ParallelWalk(threads).walk(p.folder, p, d, fd, items);
    ::close(fd);
    r.complete = w.complete;
    r.written = w.output.ok();
    r.bytes = readFile(out);
    r.folders.sort();
    return r;
}

// The folder notices are compared too unless the walk was cut short: the pool reads ahead.
void expectSame(const Outcome& one, const Outcome& many, int threads, bool sameNotices = true)
{
    EXPECT_EQ(many.complete, one.complete) << threads << " threads";
    EXPECT_EQ(many.written, one.written) << threads << " threads";
    EXPECT_EQ(many.bytes.size(), one.bytes.size()) << threads << " threads";
    EXPECT_TRUE(many.bytes == one.bytes) << threads << " threads: the catalogues differ";
    EXPECT_EQ(many.messages, one.messages) << threads << " threads";
    if (sameNotices) {
        EXPECT_EQ(many.folders, one.folders) << threads << " threads";
    }
    EXPECT_EQ(many.items, one.items) << threads << " threads";
}

constexpr int kThreadCounts[] = {2, 3, 8};

class ParallelScan : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QTemporaryDir outDir;
    QString root = fRutaBarra(dir.path());
    QByteArray root8 = QFile::encodeName(root);
    WalkParams p = [this] {
        WalkParams q;
        q.folder = root;
        return q;
    }();

    // Runs the reference and the pool on the same tree and compares everything.
    Outcome compare(bool withItems = false)
    {
        const Outcome one = scan(1, p, outDir.filePath("one.dat"), withItems);
        for (int threads : kThreadCounts)
            expectSame(one, scan(threads, p, outDir.filePath("many.dat"), withItems), threads);
        return one;
    }

    void file(const QByteArray& relative, qint64 size = 1, time_t mtime = 1300000000)
    {
        const QByteArray path = root8 + relative;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ASSERT_EQ(::ftruncate(fd, size), 0);
        const struct timespec ts[2] = {{mtime, 0}, {mtime, 0}};
        ASSERT_EQ(::futimens(fd, ts), 0);
        ::close(fd);
    }
    void folder(const QByteArray& relative) { ASSERT_EQ(::mkdir((root8 + relative).constData(), 0755), 0); }
    void link(const char* target, const QByteArray& relative)
    {
        ASSERT_EQ(::symlink(target, (root8 + relative).constData()), 0);
    }

    // A few hundred folders of uneven depth and width, files of every size and many dates.
    void mixedTree()
    {
        unsigned seed = 12345;
        auto next = [&seed](unsigned n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        std::vector<QByteArray> folders {""};
        for (int i = 0; i < 400; ++i) {
            const QByteArray parent = folders[next(unsigned(folders.size()))];
            const QByteArray f = parent + "d" + QByteArray::number(i) + (i % 7 == 0 ? " X_ñ" : "") + "/";
            folder(f);
            folders.push_back(f);
        }
        for (int i = 0; i < 3000; ++i) {
            const QByteArray& f = folders[next(unsigned(folders.size()))];
            static const char* const kinds[] = {".jpg", ".JPG", ".mp4", ".txt", "", ".tar.gz"};
            file(f + (i % 11 == 0 ? "." : "") + "f" + QByteArray::number(i) + kinds[next(6)],
                qint64(next(100000)), time_t(next(2000000000u)) - 100000000);
        }
    }
};

} // namespace

TEST_F(ParallelScan, MixedTreeWithEveryParameterSet)
{
    mixedTree();
    const Outcome one = compare();
    EXPECT_TRUE(one.complete);
    EXPECT_EQ(one.bytes.count("\r\n"), 3 * 3000);
    EXPECT_EQ(one.folders.size(), 401);

    struct Case {
        const char* name;
        std::function<void(WalkParams&)> set;
    } cases[] = {
        {"filter", [](WalkParams& q) { q.extensions = "JPG"; }},
        {"names only", [](WalkParams& q) { q.fullPaths = false; }},
        {"no dates", [](WalkParams& q) { q.dates = false; }},
        {"no sizes", [](WalkParams& q) { q.sizes = false; }},
        {"folders", [](WalkParams& q) { q.files = false; }},
        {"folder names", [](WalkParams& q) { q.files = false, q.fullPaths = false; }},
        {"top folder only", [](WalkParams& q) { q.subfolders = false; }},
    };
    const WalkParams all = p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p = all;
        c.set(p);
        compare(true);
    }
    // Without an output the items alone are built.
    p = all;
    QList<QVariant> one1, many;
    EXPECT_TRUE(fRecorrer(root, p, {}, -1, &one1));
    EXPECT_TRUE(ParallelWalk(4).walk(root, p, {}, -1, &many));
    EXPECT_EQ(many, one1);
    EXPECT_EQ(one1.size(), 3 * 3000);
}

TEST_F(ParallelScan, NamesTheCatalogueCannotHoldAndLinks)
{
    folder("ok");
    folder("otra");
    file("otra/b.jpg");
    file("con espacio y ñ á.jpg");
    for (const char* name : {"salto\nde linea.jpg", "cr\r.jpg", "mal\xff.jpg", "ok/\xc3(.jpg"})
        file(name);
    folder("dir\xfe");
    file("dir\xfe/dentro.jpg");
    folder("linea\nrota");
    file("linea\nrota/dentro.jpg");
    // Loops back to the root and to a parent, a link to a sibling, links to files, dangling and
    // self-referring links, and two folders that link to each other.
    link("..", "ok/bucle");
    link(".", "ok/aqui");
    link("../otra", "ok/aotra");
    link("b.jpg", "otra/enlace.jpg");
    link("no_existe", "ok/roto.jpg");
    link("yo", "ok/yo");
    folder("p");
    folder("q");
    link("../q", "p/aq");
    link("../p", "q/ap");
    const Outcome one = compare();
    EXPECT_TRUE(one.complete);
    EXPECT_EQ(one.messages.size(), 6) << one.messages.join('\n').toStdString();
    for (const QString& m : one.messages)
        EXPECT_TRUE(m.startsWith("omitido: ")) << m.toStdString();
    EXPECT_TRUE(one.bytes.isValidUtf8());
    EXPECT_FALSE(one.bytes.contains("dentro"));
    EXPECT_TRUE(one.bytes.contains("ok/aotra/enlace.jpg\r\n"));
}

TEST_F(ParallelScan, UnreadableFoldersGiveTheirMessagesInOrder)
{
    // Many failing folders in different subtrees: a pool that reported errors as it met them would
    // scramble their order.
    std::vector<QByteArray> closed;
    for (int i = 0; i < 40; ++i) {
        const QByteArray top = "t" + QByteArray::number(i);
        folder(top);
        file(top + "/a.jpg", i);
        folder(top + "/mid");
        file(top + "/mid/b.jpg", i);
        const QByteArray shut = top + (i % 2 ? "/cerrada" : "/mid/cerrada");
        folder(shut);
        file(shut + "/secreto.jpg");
        folder(shut + "/hondo");
        closed.push_back(shut);
    }
    // A folder that can be listed but whose entries cannot be looked at (no search permission):
    // an error for each of its files, among its other records.
    folder("sinpaso");
    file("sinpaso/x.jpg");
    file("sinpaso/y.jpg");

    auto setModes = [&](bool shut) {
        for (const QByteArray& c : closed)
            ::chmod((root8 + c).constData(), shut ? 0 : 0755);
        ::chmod((root8 + "sinpaso").constData(), shut ? 0444 : 0755);
    };
    Outcome one;
    std::vector<Outcome> many;
    if (!fSomosRoot()) {
        setModes(true);
        one = scan(1, p, outDir.filePath("one.dat"));
        for (int threads : kThreadCounts)
            many.push_back(scan(threads, p, outDir.filePath("many.dat")));
    } else {
        // Permission bits do not stop root: the walks run in a child process as "nobody", which
        // writes what each gave into files.
        fAbrirATodos(dir.path());
        fAbrirATodos(outDir.path());
        setModes(true);
        const int rc = test::asNobody([&] {
            int k = 0;
            for (int threads : {1, 2, 3, 8}) {
                const QString base = outDir.filePath(QString::number(k++));
                const Outcome o = scan(threads, p, base + ".dat");
                writeFile(base + ".msg",
                    QByteArray(o.complete ? "1" : "0") + '\0' + o.messages.join(QChar(0)).toUtf8());
                writeFile(base + ".dirs", o.folders.join('\n').toUtf8());
            }
            return 0;
        });
        ASSERT_EQ(rc, 0) << "the child could not run the walks";
        for (int k = 0; k < 4; ++k) {
            const QString base = outDir.filePath(QString::number(k));
            Outcome o;
            o.bytes = readFile(base + ".dat");
            QStringList lines = QString::fromUtf8(readFile(base + ".msg")).split(QChar(0));
            o.complete = lines.takeFirst() == "1";
            o.written = true;
            o.messages = lines;
            o.folders = QString::fromUtf8(readFile(base + ".dirs")).split('\n');
            (k == 0 ? one : many.emplace_back()) = o;
        }
    }
    setModes(false);
    EXPECT_FALSE(one.complete);
    EXPECT_EQ(one.messages.size(), 42);
    EXPECT_EQ(one.messages.filter(QRegularExpression("^13: Permission denied\r\n")).size(), 42);
    EXPECT_FALSE(one.bytes.contains("secreto"));
    EXPECT_TRUE(one.bytes.contains("t39/mid/b.jpg\r\n"));
    ASSERT_EQ(many.size(), std::size(kThreadCounts));
    for (size_t k = 0; k < many.size(); ++k)
        expectSame(one, many[k], kThreadCounts[k]);
}

TEST_F(ParallelScan, HundredThousandFilesInOneFolder)
{
    // Six megabytes of records from one folder: the output is written in many pieces.
    folder("grande");
    for (int i = 0; i < 100000; ++i)
        file("grande/IMG_" + QByteArray::number(i) + ".jpg", i, 1500000000 + i * 37);
    file("despues.jpg");
    folder("otra");
    file("otra/z.jpg");
    const Outcome one = compare();
    EXPECT_TRUE(one.complete);
    EXPECT_EQ(one.bytes.count("\r\n"), 3 * 100002);
}

TEST_F(ParallelScan, TwentyThousandNestedFolders)
{
    // Far deeper than a path can name: both walks stop with the same message where the path
    // becomes too long, and neither runs out of stack.
    int fd = ::open(root8.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0) << i;
        if (i % 100 == 0) {
            const int f = ::openat(fd, "f.jpg", O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(f, 0);
            ::close(f);
        }
        const int sub = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = sub;
        ASSERT_GE(fd, 0);
    }
    ::close(fd);
    const Outcome one = compare();
    EXPECT_FALSE(one.complete);
    ASSERT_EQ(one.messages.size(), 1);
    EXPECT_TRUE(one.messages[0].startsWith("36: File name too long\r\n")) << one.messages[0].toStdString();
    EXPECT_GT(one.bytes.count("\r\n"), 3 * 15);

    // The tree is deleted the same way: rm -r on paths would fail as well.
    const std::function<void(int)> clear = [&](int at) {
        const int sub = ::openat(at, "d", O_RDONLY | O_DIRECTORY);
        if (sub >= 0) {
            clear(sub);
            ::close(sub);
            ::unlinkat(at, "d", AT_REMOVEDIR);
        }
        ::unlinkat(at, "f.jpg", 0);
    };
    fd = ::open(root8.constData(), O_RDONLY | O_DIRECTORY);
    clear(fd);
    ::close(fd);
}

TEST_F(ParallelScan, StartFolderThatCannotBeWalked)
{
    file("archivo.txt");
    link("bucle", "bucle");
    struct Case {
        QString start;
        const char* message;
    } cases[] = {{root + "no_existe/", "2: "}, {root + "archivo.txt", "20: "}, {root + "bucle/", "40: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        p.folder = c.start;
        const Outcome one = compare();
        EXPECT_FALSE(one.complete);
        ASSERT_EQ(one.messages.size(), 1);
        EXPECT_TRUE(one.messages[0].startsWith(c.message)) << one.messages[0].toStdString();
    }
}

TEST_F(ParallelScan, FullDiskStopsAtTheSameRecord)
{
    SmallTmpfs fs(4 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    mixedTree();
    folder("grande");
    for (int i = 0; i < 30000; ++i)
        file("grande/IMG_" + QByteArray::number(i) + ".jpg", i);
    // Room for part of the catalogue only: both walks must write the same prefix, report the
    // full disk once and fail.
    const QString out = QString::fromStdString(fs.path()) + "/Lumetra.dat";
    fs.fill(1536 << 10);
    const Outcome one = scan(1, p, out);
    ::unlink(QFile::encodeName(out).constData());
    for (int threads : kThreadCounts) {
        const Outcome many = scan(threads, p, out);
        ::unlink(QFile::encodeName(out).constData());
        expectSame(one, many, threads, false);
    }
    EXPECT_FALSE(one.complete);
    EXPECT_FALSE(one.written);
    EXPECT_EQ(one.messages, QStringList {"28: No space left on device\r\n" + out});
    EXPECT_GT(one.bytes.size(), 1 << 20);
}

TEST_F(ParallelScan, EntriesVanishingDuringTheWalk)
{
    // Files and folders appear and vanish in every part of the tree while it is walked: the walk
    // ends, lists every file that stayed, and says nothing but that folders it was to enter had
    // gone.
    mixedTree();
    const Outcome still = scan(1, p, outDir.filePath("still.dat"));
    std::atomic<bool> done = false;
    std::thread churn([&] {
        for (unsigned n = 0; !done; ++n) {
            const QByteArray f = root8 + "d" + QByteArray::number(n % 400) + "/";
            const QByteArray a = f + "tmp" + QByteArray::number(n % 7);
            if (n % 2 == 0) {
                ::close(::open(a.constData(), O_CREAT | O_WRONLY, 0644));
                ::mkdir((a + "_d").constData(), 0755);
            } else {
                ::unlink(a.constData());
                ::rmdir((a + "_d").constData());
            }
        }
    });
    std::vector<Outcome> runs;
    for (int threads : {1, 2, 8})
        runs.push_back(scan(threads, p, outDir.filePath("moving.dat")));
    done = true;
    churn.join();
    const QList<QByteArray> stable = still.bytes.split('\n');
    for (size_t k = 0; k < runs.size(); ++k) {
        for (const QString& m : runs[k].messages)
            EXPECT_TRUE(m.startsWith("2: No such file or directory\r\n")) << m.toStdString();
        QList<QByteArray> lines = runs[k].bytes.split('\n');
        QSet<QByteArray> seen(lines.begin(), lines.end());
        for (qsizetype i = 0; i + 1 < stable.size(); i += 3)
            ASSERT_TRUE(seen.contains(stable[i])) << k << ": " << stable[i].constData();
    }
}

TEST_F(ParallelScan, ColdFileSystemGrowsThePool)
{
    // A file system just mounted has nothing in memory: every folder read waits for its device,
    // so the pool brings in more readers than it started with, and the catalogue is still the
    // one-thread walk's.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting an image needs root";
    for (int i = 0; i < 60; ++i) {
        const QByteArray f = "c" + QByteArray::number(i % 6) + "/d" + QByteArray::number(i) + "/";
        if (i < 6)
            folder("c" + QByteArray::number(i));
        folder(f);
        for (int k = 0; k < 30; ++k)
            file(f + "IMG_" + QByteArray::number(k) + ".jpg", k, 1300000000 + i * 86400 + k);
    }
    QTemporaryDir mnt;
    const QString image = outDir.filePath("cold.img");
    const QString make = "mke2fs -q -F -t ext4 -d '" + dir.path() + "' '" + image + "' 16M >/dev/null 2>&1";
    const QString mount = "mount -o loop,ro '" + image + "' '" + mnt.path() + "' 2>/dev/null";
    if (std::system(make.toLocal8Bit().constData()) != 0 || std::system(mount.toLocal8Bit().constData()) != 0)
        GTEST_SKIP() << "no ext4 image can be made and mounted here";
    p.folder = fRutaBarra(mnt.path());
    constexpr int kThreads = 2;
    std::mutex m;
    QSet<std::thread::id> readers;
    Outcome cold;
    {
        WalkObserver d;
        d.onFolder = [&](const QString&) {
            std::lock_guard lock(m);
            readers.insert(std::this_thread::get_id());
        };
        p.outputFile = outDir.filePath("cold.dat");
        const int fd
            = ::open(QFile::encodeName(p.outputFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        cold.complete = bool(ParallelWalk(kThreads).walk(p.folder, p, d, fd));
        ::close(fd);
        cold.bytes = readFile(p.outputFile);
    }
    const Outcome one = scan(1, p, outDir.filePath("one.dat"));
    ::umount2(QFile::encodeName(mnt.path()).constData(), MNT_DETACH);
    EXPECT_TRUE(cold.complete);
    EXPECT_EQ(one.bytes.count("\r\n"), 3 * 60 * 30);
    EXPECT_TRUE(cold.bytes == one.bytes) << "the catalogues differ";
    // The writer reads a folder now and then too.
    EXPECT_GT(readers.size(), kThreads + 1);
}

TEST(LocalTimes, OneCacheSharedByThreadsGivesTheCLibrarysTimes)
{
    // Hours around the changes of offset (half-hour zones and a half-hour change among them),
    // before 1970, and hours that share a cache slot but not an offset; several threads fill and
    // read the one cache at once.
    const QByteArray before = qgetenv("TZ");
    for (const char* zone : {"Europe/Madrid", "Australia/Lord_Howe", "America/St_Johns", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        ::tzset();
        std::vector<time_t> instants;
        for (time_t t = 1700000000; t < 1700000000 + 3 * 365 * 86400; t += 7 * 3600 + 59)
            instants.push_back(t);
        for (time_t t : {time_t(1711846799), time_t(1711846800), time_t(1729990800), time_t(1743260400),
                 time_t(0), time_t(-1), time_t(-3600), time_t(-86400 * 365 * 30)}) {
            for (time_t d : {time_t(0), time_t(1), time_t(-1), time_t(3599), time_t(-3600)}) {
                instants.push_back(t + d);
                instants.push_back(t + d + time_t(8192) * 3600); // the same slot, 341 days away
            }
        }
        std::vector<std::string> expected;
        for (time_t t : instants) {
            struct tm tm;
            char b[32];
            ASSERT_TRUE(::localtime_r(&t, &tm));
            std::strftime(b, sizeof b, "%Y/%m/%d %H:%M:%S", &tm);
            expected.emplace_back(b);
        }
        LocalClockCache cache;
        std::vector<std::vector<std::string>> got(8);
        std::vector<std::thread> threads;
        for (size_t k = 0; k < got.size(); ++k) {
            threads.emplace_back([&, k] {
                got[k].resize(instants.size());
                for (size_t n = 0; n < instants.size(); ++n) {
                    const size_t i = (n * 7 + k * 131) % instants.size();
                    char b[19];
                    cache.format(instants[i], b);
                    got[k][i].assign(b, sizeof b);
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        for (size_t k = 0; k < got.size(); ++k)
            for (size_t i = 0; i < instants.size(); ++i)
                ASSERT_EQ(got[k][i], expected[i]) << "thread " << k << ", time " << instants[i];
    }
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    ::tzset();
}
