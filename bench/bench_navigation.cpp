// SPDX-License-Identifier: GPL-3.0-or-later
// A move of F11/F12 in each advance mode over a 1,000,000-row list, worst case: from one end to the
// other with no match on the way (every row of one folder and one day), the landing draw not
// counted. Reference: the same scan as a bare loop over a plain array of the day keys.
#include "catalogue/AdvanceRule.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/FilterRules.h"
#include "commands/AdvanceCommands.h"
#include "viewer/BusyState.h"
#include "viewer/ListContext.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace lumetra;

constexpr qint64 kFilas = 1000000;

// The rows in the list model itself, loaded as a catalogue is (the day read once, at load), and
// reached as the main window's adapter reaches them.
class Lista : public NavigationHost {
public:
    Lista()
    {
        modelo.beginLoad(kFilas);
        for (qint64 i = 0; i < kFilas; ++i)
            modelo.appendRow(
                "/fotos/2008/marzo/IMG_" + QByteArray::number(i) + ".JPG", "2008/03/10 10:00:00", 1000);
        modelo.endLoad();
        for (qint64 i = 0; i < kFilas; ++i)
            dias.push_back(modelo.dayKey(i));
        contexto.setShowRow([this](qint64 r, bool, bool) { destino = r; });
        contexto.setSelectedRow([this] { return contexto.currentRow(); });
    }
    Platform& platform() override { std::abort(); }
    QWidget* window() override { return nullptr; }
    ListContext& list() override { return contexto; }
    void step(Step) override { }
    std::optional<std::pair<qint64, qint64>> pageRows() const override { return std::nullopt; }
    bool thumbnailMode() const override { return false; }
    void toggleThumbnailMode() override { }
    int thumbSizeIndex() const override { return 0; }
    void chooseThumbSize(int) override { }
    int zoom() const override { return 0; }
    void setZoom(double) override { }
    void showExif() override { }
    void replaceRows(const std::vector<CatalogueRow>&) override { }
    void resortAsBefore() override { }
    void reloadList() override { }
    void showInfoText(const QString&) override { }

    CatalogueModel modelo;
    QWidget ventana;
    BusyState ocupado {ventana, nullptr};
    ListContext contexto {modelo, ocupado};
    std::vector<DayKey> dias; // the reference's copy
    qint64 destino = -1;
};

Lista& fLista()
{
    static Lista l;
    return l;
}

void BM_Avanzar(benchmark::State& state)
{
    Lista& l = fLista();
    const char chrCodigo = "CDSMA"[state.range(0)];
    const int intDireccion = state.range(1) ? 1 : -1;
    AdvanceCommands avance(l, nullptr);
    for (auto _ : state) {
        l.contexto.setCurrentRow(intDireccion > 0 ? 0 : kFilas - 1);
        l.destino = -1;
        avance.fAvanzar(chrCodigo, intDireccion);
        benchmark::DoNotOptimize(l.destino);
    }
    if (l.destino != (intDireccion > 0 ? kFilas - 1 : 0))
        state.SkipWithError("the move did not reach the other end");
    state.SetLabel(std::string(1, chrCodigo) + (intDireccion > 0 ? " forwards" : " backwards"));
}
BENCHMARK(BM_Avanzar)->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}})->Unit(benchmark::kMillisecond);

void BM_BareScan(benchmark::State& state)
{
    const std::vector<DayKey>& dias = fLista().dias;
    const DayKey t = dias[0] + 1;
    for (auto _ : state) {
        auto it = std::find_if(dias.begin() + 1, dias.end(), [t](DayKey d) { return d >= t; });
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_BareScan)->Unit(benchmark::kMillisecond);

// The filter over a real tree, as the dialog runs it on a loaded list: every row tested (dates: a
// stat each; text: the names, then a stat for each match), the kept rows rebuilt in the model and
// sorted again. LUMETRA_BENCH_TREE names a root with its Lumetra.dat; LUMETRA_BENCH_WALK the floor
// walker, run on the same tree in the same run as the reference (one thread).
struct Arbol {
    QString strRaiz;
    CatalogueModel lista;
    bool bolValido = false;
    Arbol()
    {
        const char* raiz = std::getenv("LUMETRA_BENCH_TREE");
        if (!raiz)
            return;
        strRaiz = QFile::decodeName(raiz);
        // Every record of the catalogue, whatever its kind, so the list holds the tree's every file,
        // as the floor walks them.
        QFile f(strRaiz + QStringLiteral("/Lumetra.dat"));
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QList<QByteArray> lineas = f.readAll().split('\n');
        lista.beginLoad(lineas.size() / 3);
        for (qsizetype i = 0; i + 2 < lineas.size(); i += 3)
            lista.appendRow(
                lineas[i].trimmed(), lineas[i + 1].trimmed(), lineas[i + 2].trimmed().toLongLong());
        lista.endLoad();
        lista.stableSort(CatalogueModel::DateColumn, false);
        bolValido = lista.rowTotal() > 0;
    }
};
Arbol& fArbol()
{
    static Arbol a;
    return a;
}

void fFiltrar(benchmark::State& state, const QString& desde, const QString& texto)
{
    Arbol& a = fArbol();
    if (!a.bolValido) {
        state.SkipWithError("LUMETRA_BENCH_TREE is not a root with a catalogue");
        return;
    }
    const FilterCriteria c = *validateFilter(desde, {}, texto, TextMode::Or, false);
    size_t n = 0;
    for (auto _ : state) {
        const std::vector<CatalogueRow> filas = filterRows(c, a.lista.rowTotal(), [&](qint64 i) {
            return RowText {
                a.lista.fCelda(i + 1, Cell::Path), a.lista.fCelda(i + 1, Cell::Name), a.lista.folderKey(i)};
        });
        CatalogueModel nueva;
        nueva.beginLoad(qint64(filas.size()));
        for (const CatalogueRow& f : filas)
            nueva.appendRow(QFile::encodeName(f.strRuta), f.strFecha.toLatin1(), f.lngTamano);
        nueva.endLoad();
        nueva.stableSort(CatalogueModel::DateColumn, false);
        n = filas.size();
        benchmark::DoNotOptimize(nueva.rowTotal());
    }
    state.counters["rows"] = double(a.lista.rowTotal());
    state.counters["kept"] = double(n);
}

void BM_FilterDates(benchmark::State& state)
{
    fFiltrar(state, QStringLiteral("010100"), {});
}
BENCHMARK(BM_FilterDates)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FilterText(benchmark::State& state)
{
    const char* t = std::getenv("LUMETRA_BENCH_TEXT");
    fFiltrar(state, {}, QString::fromLocal8Bit(t ? t : "20"));
}
BENCHMARK(BM_FilterText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloorWalk(benchmark::State& state)
{
    const char* walk = std::getenv("LUMETRA_BENCH_WALK");
    const char* raiz = std::getenv("LUMETRA_BENCH_TREE");
    if (!walk || !raiz) {
        state.SkipWithError("LUMETRA_BENCH_WALK and LUMETRA_BENCH_TREE are needed");
        return;
    }
    const std::string orden = std::string(walk) + " '" + raiz + "' /dev/null";
    for (auto _ : state)
        if (std::system(orden.c_str()) != 0)
            state.SkipWithError("the floor walker failed");
}
BENCHMARK(BM_FloorWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The list's busy state belongs to a widget: an application is there, off screen unless told.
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
