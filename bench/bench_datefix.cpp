// SPDX-License-Identifier: GPL-3.0-or-later
// The date correction's two figures, each against its reference in the same run:
//  - E over 100,000 rows whose dates are all correct (the whole list scanned, warm cache), against
//    `lumetra-cli fechas` over the same files pinned to the same single core;
//  - correcting 1,000 ticked rows of a list loaded from a 200,000-record catalogue, from the accept to
//    the reloaded list, against a C loop doing utimensat + renameat2 on those files plus
//    `cp Lumetra.dat t && sync t && mv t Lumetra.dat` of the same catalogue.
// The trees are made once under LUMETRA_BENCH_DIR (default: the temporary folder) and kept. Read the
// "ratio" counters: operation time / reference time.
#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/DateCorrection.h"
#include "catalogue/LocalTime.h"
#include "catalogue/MediaKinds.h"
#include "commands/DateCommands.h"
#include "platform/Platform.h"
#include "support/ExifBuilder.h"
#include "viewer/BusyState.h"
#include "viewer/ListContext.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumetra;

namespace {

QString benchDir()
{
    const char* d = std::getenv("LUMETRA_BENCH_DIR");
    return QDir::cleanPath(d ? QFile::decodeName(d) : QDir::tempPath())
        + QStringLiteral("/lumetra-bench-datefix/");
}

QString cliPath()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    const QString self = n > 0 ? QFile::decodeName(QByteArray(buf, n)) : QString();
    return QDir::cleanPath(self.left(self.lastIndexOf('/')) + QStringLiteral("/../src/tools/lumetra-cli"));
}

void setMtime(const QByteArray& path, std::int64_t t)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(t), 0}};
    ::utimensat(AT_FDCWD, path.constData(), times, 0);
}

double seconds(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

void pinToOneCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    ::sched_setaffinity(0, sizeof set, &set);
}

// 100,000 photos with an EXIF capture date their modification time agrees with.
struct ETree {
    QString root;
    std::vector<QString> paths;
    QString listFile;

    ETree()
    {
        root = benchDir() + QStringLiteral("e/");
        const int n = 100000;
        const bool made = QFile::exists(root + QStringLiteral("hecho"));
        const std::string bytes = exifbuild::fCameraPhoto({});
        const std::int64_t t = *dateTextToEpoch(u"15/07/2009 18:30:00");
        QByteArray list;
        for (int i = 0; i < n; ++i) {
            const QString folder = root + QString::asprintf("%03d/", i / 1000);
            const QString p = folder + QString::asprintf("IMG_%06d.JPG", i);
            if (!made) {
                if (i % 1000 == 0)
                    QDir().mkpath(folder);
                QFile f(p);
                if (f.open(QIODevice::WriteOnly))
                    f.write(bytes.data(), qint64(bytes.size()));
                f.close();
                setMtime(QFile::encodeName(p), t);
            }
            paths.push_back(p);
            list += QFile::encodeName(p) + '\n';
        }
        listFile = root + QStringLiteral("lista.txt");
        QFile l(listFile);
        if (l.open(QIODevice::WriteOnly))
            l.write(list);
        l.close();
        QFile(root + QStringLiteral("hecho")).open(QIODevice::WriteOnly);
    }
};

// No questions are asked during E.
struct SilentPlatform : Platform {
    MsgResult fMsgBox(const QString&, MsgIcon, MsgButtons, MsgResult d, const QString&) override { return d; }
    QString fInputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString fElegirCarpeta(const QString&) override { return {}; }
    void fAbrir(const QString&) override { }
    QString fFormatoFechaCorta() override { return QStringLiteral("dd/MM/yyyy"); }
    QChar fSeparadorMiles() override { return QLatin1Char('.'); }
    QChar fSeparadorDecimal() override { return QLatin1Char(','); }
    QString fCarpetaTemporal() override { return QDir::tempPath() + '/'; }
    QDateTime fAhora() override { return QDateTime::currentDateTime(); }
    int fAnchoPantalla() override { return 1920; }
};

// The window as E sees it: a progress box that really repaints.
struct EHost : DateCommandsHost {
    lumetra::CatalogueModel rows;
    QLabel progress;
    lumetra::BusyState state {progress, nullptr};
    lumetra::ListContext context {rows, state};
    int repaints = 0;
    qint64 landed = -1;

    explicit EHost(const std::vector<QString>& p)
    {
        rows.beginLoad(qint64(p.size()));
        for (const QString& path : p)
            rows.appendRow(QFile::encodeName(path), "2010/05/01 08:00:00", 1);
        rows.endLoad();
        context.setSelectedRow([this] { return rows.rowTotal() - 1; });
        progress.resize(120, 20);
        progress.show();
    }
    lumetra::ListContext& list() override { return context; }
    void showRow(qint64 row) override { landed = row; }
    void clearViewPanel() override { }
    void showProgress(const QString& text) override
    {
        progress.setText(text);
        progress.repaint();
        ++repaints;
    }
    void reloadList(const QString&) override { }
    void rebuildList(const QString&) override { }
    bool rootWritable() const override { return true; }
    QWidget* window() override { return &progress; }
};

void BM_E_AllCorrect_vs_CliFechas(benchmark::State& state)
{
    static ETree tree;
    pinToOneCore();
    const QByteArray reference = "taskset -c 0 xargs -d '\\n' -a '" + QFile::encodeName(tree.listFile) + "' '"
        + QFile::encodeName(cliPath()) + "' fechas > /dev/null";
    EHost host(tree.paths);
    SilentPlatform platform;
    DateCommands cmds(host, platform, tree.root, [](auto) { return Status {}; });
    // Warm the page cache and the inode cache for both.
    cmds.fBuscarFechaIncorrecta();
    if (std::system(reference.constData()) != 0) {
        state.SkipWithError("lumetra-cli fechas failed");
        return;
    }
    double op = 0, ref = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        host.repaints = 0;
        cmds.fBuscarFechaIncorrecta();
        const double e = seconds(t);
        op += e;
        t.restart();
        (void)!std::system(reference.constData());
        ref += seconds(t);
        state.SetIterationTime(e);
    }
    if (host.landed != 0)
        state.SkipWithError("a row was found wrong");
    state.counters["rows"] = double(tree.paths.size());
    state.counters["repaints"] = host.repaints;
    state.counters["cli_fechas_s"] = ref / double(state.iterations());
    state.counters["E_s"] = op / double(state.iterations());
    state.counters["ratio"] = op / ref;
}
BENCHMARK(BM_E_AllCorrect_vs_CliFechas)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A 200,000-record catalogue of which 1,000 records are real files in one folder.
struct CTree {
    QString root;
    std::vector<QString> files;
    std::int64_t oldTime = 0;

    CTree()
    {
        root = benchDir() + QStringLiteral("c/");
        QDir(root).removeRecursively();
        QDir().mkpath(root + QStringLiteral("fotos"));
        oldTime = *dateTextToEpoch(u"02/01/2021 09:00:00");
        QByteArray cat;
        cat.reserve(200000 * 80);
        const QByteArray date = formatCatalogue(epochToLocal(oldTime)).toLatin1();
        for (int i = 0; i < 200000; ++i) {
            QString p;
            if (i % 200 == 0) {
                p = root + QString::asprintf("fotos/IMG_%06d.JPG", i);
                QFile f(p);
                if (f.open(QIODevice::WriteOnly))
                    f.write("x");
                f.close();
                setMtime(QFile::encodeName(p), oldTime);
                files.push_back(p);
            } else {
                // Folder by folder, as the scan writes them: 1,000 folders of 200 files.
                p = root + QString::asprintf("archivo/%03d/DSC_%06d.JPG", i / 200, i);
            }
            cat += QFile::encodeName(p) + "\r\n" + date + "\r\n 1 \r\n";
        }
        QFile c(root + QStringLiteral("Lumetra.dat"));
        if (c.open(QIODevice::WriteOnly))
            c.write(cat);
        c.close();
    }

    void removeBackups() const
    {
        for (const QString& b : QDir(root).entryList({QStringLiteral("Lumetra.dat.*")}, QDir::Files))
            QFile::remove(root + b);
    }
};

void BM_Correct1000_vs_SyscallsAndCopy(benchmark::State& state)
{
    static CTree tree;
    const std::int64_t t = *dateTextToEpoch(u"15/03/2008 12:00:00");
    std::vector<FileCorrection> plan;
    std::vector<QByteArray> from, to;
    for (const QString& f : tree.files) {
        plan.push_back({f, prefixedPath(f, t), {t, 0}});
        from.push_back(QFile::encodeName(f));
        to.push_back(QFile::encodeName(plan.back().newPath));
    }
    CatalogueFile catalogue(tree.root, true);
    DateCorrection fix(tree.root, catalogueRewriteOf(catalogue, [] { return QDateTime::currentDateTime(); }));
    const QByteArray copy
        = "cd '" + QFile::encodeName(tree.root) + "' && cp Lumetra.dat t && sync t && mv t Lumetra.dat";
    double op = 0, ref = 0, accept = 0, sort = 0;
    CatalogueModel list;
    (void)fCargarDatos(catalogue.strArchivo(), fExtensiones(2), list); // the list the window had
    qint64 rows = 0;
    for (auto _ : state) {
        // The operation: accept (journal, files, catalogue rewrite) to the reloaded, sorted list.
        QElapsedTimer timer;
        timer.start();
        Result<CorrectionReport> report = fix.correct(plan);
        accept += seconds(timer);
        // The reload as the window makes it: its one list emptied and filled again.
        list.fColumnas();
        const Result<qint64> loaded = fCargarDatos(catalogue.strArchivo(), fExtensiones(2), list);
        const double l = seconds(timer);
        list.stableSort(CatalogueModel::DateColumn, false);
        const double e = seconds(timer);
        sort += e - l;
        if (!report || report->doneCount() != int(plan.size()) || !loaded) {
            state.SkipWithError("the correction failed");
            return;
        }
        rows = list.rowTotal();
        op += e;
        state.SetIterationTime(e);

        state.PauseTiming();
        const Result<CorrectionReport> undone = fix.undoLast();
        tree.removeBackups();
        state.ResumeTiming();
        if (!undone || undone->doneCount() != int(plan.size())) {
            state.SkipWithError("the undo failed");
            return;
        }

        // The reference: the bare system calls and a plain copy of the catalogue. A call that fails
        // would make it look cheaper than it is, so every one is counted.
        timer.restart();
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(t), 0}};
        int failed = 0;
        for (size_t i = 0; i < from.size(); ++i) {
            failed += ::utimensat(AT_FDCWD, from[i].constData(), times, 0) != 0;
            failed
                += ::renameat2(AT_FDCWD, from[i].constData(), AT_FDCWD, to[i].constData(), RENAME_NOREPLACE)
                != 0;
        }
        failed += std::system(copy.constData()) != 0;
        ref += seconds(timer);

        state.PauseTiming();
        const struct timespec back[2] = {{0, UTIME_OMIT}, {time_t(tree.oldTime), 0}};
        for (size_t i = 0; i < from.size(); ++i) {
            failed
                += ::renameat2(AT_FDCWD, to[i].constData(), AT_FDCWD, from[i].constData(), RENAME_NOREPLACE)
                != 0;
            failed += ::utimensat(AT_FDCWD, from[i].constData(), back, 0) != 0;
        }
        state.ResumeTiming();
        if (failed) {
            state.SkipWithError("the reference's system calls failed");
            return;
        }
    }
    state.counters["files"] = double(plan.size());
    state.counters["list_rows"] = double(rows);
    state.counters["reference_s"] = ref / double(state.iterations());
    state.counters["correction_s"] = op / double(state.iterations());
    state.counters["accept_s"] = accept / double(state.iterations());
    state.counters["sort_s"] = sort / double(state.iterations());
    state.counters["ratio"] = op / ref;
}
BENCHMARK(BM_Correct1000_vs_SyscallsAndCopy)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The pieces of the accept, to see where its time goes.
void BM_Pieces(benchmark::State& state)
{
    static CTree tree;
    QFile c(tree.root + QStringLiteral("Lumetra.dat"));
    c.open(QIODevice::ReadOnly);
    const QByteArray bytes = c.readAll();
    std::vector<PathChange> changes;
    for (const QString& f : tree.files)
        changes.push_back({f, f + "x", QDateTime::currentDateTime()});
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QByteArray out = fReescribirDatos(bytes, changes, QDateTime::currentDateTime());
        state.counters["rewrite_bytes_first_s"] = seconds(t);
        t.restart();
        out = fReescribirDatos(bytes, changes, QDateTime::currentDateTime());
        state.counters["rewrite_bytes_s"] = seconds(t);
        t.restart();
        // The file's own rewrite (read, rewrite, write, sync, backup, rename); no record changes,
        // so the tree stays as it is.
        CatalogueFile catalogue(tree.root, true);
        (void)catalogue.fActualizarDatos({}, QDateTime::currentDateTime(), QDateTime::currentDateTime());
        state.counters["rewrite_file_s"] = seconds(t);
        tree.removeBackups();
        // The journal and the files alone: the correction with a rewrite that does nothing.
        {
            const std::int64_t nueva = *dateTextToEpoch(u"15/03/2008 12:00:00");
            std::vector<FileCorrection> plan;
            for (const QString& f : tree.files)
                plan.push_back({f, prefixedPath(f, nueva), {nueva, 0}});
            DateCorrection fix(tree.root, [](std::span<const CatalogueChange>) { return Status {}; });
            t.restart();
            (void)fix.correct(plan);
            state.counters["files_s"] = seconds(t);
            (void)fix.undoLast();
        }
        t.restart();
        CatalogueModel list;
        (void)fCargarDatos(c.fileName(), fExtensiones(2), list);
        state.counters["load_s"] = seconds(t);
        t.restart();
        list.stableSort(CatalogueModel::DateColumn, false);
        state.counters["sort_s"] = seconds(t);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_Pieces)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
