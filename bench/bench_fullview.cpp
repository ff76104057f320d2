// SPDX-License-Identifier: GPL-3.0-or-later
// The full view of one large photo: fitted (what a change of row costs), and at 400 % (what a
// repaint costs and how much memory it keeps). The photo is named by LUMETRA_BENCH_FOTO.
//
//   bench_fullview                         Google Benchmark figures, with Qt's full read as reference
//   bench_fullview --mostrar FOTO ZOOM     one show at ZOOM (0 = fitted), painted, then exits;
//                                          prints the decodes and the peak resident memory

#include "catalogue/CatalogueModel.h"
#include "imaging/cThumbnailGenerator.h"
#include "viewer/BusyState.h"
#include "viewer/ListContext.h"
#include "viewer/ViewPanel.h"
#include "viewer/ViewerHost.h"

#include "platform/Platform.h"

#include "imaging/ImageLimits.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

using lumetra::cThumbnailGenerator;

namespace {

// Drives a real ViewPanel inside a hand-built window and times what its painting costs. Escritorio
// and Host answer the panel with fixed values, so no main window is needed, and Ventana ties both
// to the widgets the panel works on. A run sets the zoom, calls fMostrarFila on the host, which
// passes the work to the panel, and then uses grab() to force the paint. The same path serves the
// timed benchmarks and the single show of --mostrar, which also reads the panel's decode counters
// and the process's peak memory.
class Escritorio : public lumetra::Platform {
public:
    lumetra::MsgResult fMsgBox(
        const QString&, lumetra::MsgIcon, lumetra::MsgButtons, lumetra::MsgResult d, const QString&) override
    {
        // Answers at once with the caller's own fourth argument, so an unattended run cannot stop
        // at a message.
        return d;
    }
    QString fInputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString fElegirCarpeta(const QString&) override { return {}; }
    void fAbrir(const QString&) override { }
    QString fFormatoFechaCorta() override { return QStringLiteral("dd/MM/yyyy"); }
    QChar fSeparadorMiles() override { return QLatin1Char('.'); }
    QChar fSeparadorDecimal() override { return QLatin1Char(','); }
    QString fCarpetaTemporal() override { return {}; }
    QDateTime fAhora() override { return {}; }
    int fAnchoPantalla() override { return 1920; }
};

// One row, the full view, and a show-row that does what the panel needs of it.
class Host : public lumetra::ViewerHost {
public:
    // Members are built in declaration order: estado takes fondo, and lista takes filas and
    // estado, so those must stay above them.
    lumetra::CatalogueModel filas;
    QWidget fondo;
    lumetra::BusyState estado {fondo, nullptr};
    lumetra::ListContext lista {filas, estado};
    // Not owned. Ventana sets it once the panel exists, since the panel's constructor needs the
    // host first; fMostrarFila must not run before that.
    lumetra::ViewPanel* panel = nullptr;
    int intFilaActual() const override { return 1; }
    // The row number is ignored because the catalogue holds a single row. Thumbnails are
    // invalidated before the paint, and only on a rebuild; the calls in this program pass false.
    void fMostrarFila(qint64, bool bolReconstruir, bool) override
    {
        panel->fVaciarPuente();
        if (bolReconstruir)
            panel->fInvalidarMiniaturas();
        panel->fPintarVista(bolReconstruir);
    }
    void fInvertirMarcas(qint64, qint64) override { }
    void fMensajeInfo(const QString&) override { }
    void fAvisoIncidencias() override { }
    bool fModoMiniaturas() const override { return false; }
    void fPulsarMiniaturas(bool) override { }
    bool bolControlPulsado() const override { return false; }
    bool bolIniciando() const override { return false; }
    void fEscribirAncho(int) override { }
    void fEscribirTamMini(int) override { }
    void fFocoLista() override { }
};

struct Ventana {
    Escritorio escritorio;
    cThumbnailGenerator generador;
    Host host;
    QWidget ventana;
    // Declared last so that it is destroyed first, while the host, generator, platform and widgets
    // it was given still exist.
    std::unique_ptr<lumetra::ViewPanel> panel;

    explicit Ventana(const QString& ruta)
    {
        host.filas.fAgregarFila(ruta, QStringLiteral("2008/03/10 08:15:00"), QStringLiteral("0"));
        ventana.resize(1280, 800);
        lumetra::ViewWidgets w;
        w.ventana = &ventana;
        // The widgets are children of ventana, which deletes them, so the pointers outlive the
        // local w.
        w.lstFotos = new QTreeView(&ventana);
        w.txtInfo1 = new QLineEdit(&ventana);
        w.txtInfo2 = new QLineEdit(&ventana);
        w.txtInfo3 = new QLineEdit(&ventana);
        w.mnuFoto = new QMenu(&ventana);
        panel = std::make_unique<lumetra::ViewPanel>(host, host.lista, escritorio, generador, w);
        host.panel = panel.get();
        panel->fIniciar(3000, 1);
        ventana.show();
        panel->fDistribuir();
    }
};

QString fFoto()
{
    return qEnvironmentVariable("LUMETRA_BENCH_FOTO");
}

void BM_AjustadaEnLaVista(benchmark::State& state)
{
    // SkipWithError only marks the run as failed, so the return is needed too. An unset variable
    // gives an empty name and ends here as well, before any window is built.
    if (!QFile::exists(fFoto())) {
        state.SkipWithError("LUMETRA_BENCH_FOTO names no file");
        return;
    }
    Ventana v(fFoto());
    v.panel->fZoom(0);
    for (auto _ : state) {
        // The show is inside the loop, so each iteration pays for the change of row as well as the
        // paint.
        v.host.fMostrarFila(0, false, true);
        benchmark::DoNotOptimize(v.ventana.grab());
    }
}
// Wall-clock time also counts waiting for the disk and work done on other threads, which the main
// thread's CPU time would miss.
BENCHMARK(BM_AjustadaEnLaVista)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LecturaCompletaQt(benchmark::State& state)
{
    if (!QFile::exists(fFoto())) {
        state.SkipWithError("LUMETRA_BENCH_FOTO names no file");
        return;
    }
    for (auto _ : state) {
        // A new reader for each pass makes opening the file and parsing its header part of the
        // figure. No scaled size is set, so the image is read at its full dimensions.
        QImageReader r(fFoto());
        benchmark::DoNotOptimize(r.read());
    }
}
BENCHMARK(BM_LecturaCompletaQt)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RepintadoAl400(benchmark::State& state)
{
    if (!QFile::exists(fFoto())) {
        state.SkipWithError("LUMETRA_BENCH_FOTO names no file");
        return;
    }
    Ventana v(fFoto());
    v.panel->fZoom(400);
    // Shown once before the loop, so the timed part is the repaint alone.
    v.host.fMostrarFila(0, false, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(v.ventana.grab());
}
BENCHMARK(BM_RepintadoAl400)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads the kernel's high-water mark of resident memory, in KB. Gives -1 where /proc is absent or
// has no such line.
long fPicoResidenteKB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').first().toLong();
    // A line such as "VmHWM:   51200 kB" loses its six-character label, is trimmed, and its first
    // word gives 51200.
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lumetra::applyImageLimits();
    // Tested before benchmark::Initialize sees the arguments. With any other argument count the
    // program goes on to the benchmarks.
    if (argc == 4 && std::strcmp(argv[1], "--mostrar") == 0) {
        Ventana v(QString::fromLocal8Bit(argv[2]));
        // Text that is not a number converts to 0, which means fitted.
        v.panel->fZoom(std::atof(argv[3]));
        v.host.fMostrarFila(0, false, true);
        // The paint has to happen before the counters and the peak are read below, or they would
        // leave out its work.
        const QPixmap p = v.ventana.grab();
        std::printf("decodes %d (full %d), painted %dx%d, peak resident %ld KB\n",
            v.panel->intDecodificaciones(), v.panel->intDecodificacionesCompletas(), p.width(), p.height(),
            fPicoResidenteKB());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
