// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue list with 200,000 rows: filling it and scrolling a page, against the same view over
// a QStandardItemModel holding one item per cell (the per-row widget-item way).
#include "catalogue/CatalogueModel.h"
#include "viewer/CatalogueView.h"

#include "imaging/ImageLimits.h"

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Builds the same generated rows into a CatalogueModel or a QStandardItemModel, then times either
// the fill or a scroll jump with its render. Both builders take their texts from the shared
// fDatos, which the fill benchmarks call before their loops. The page benchmarks finish their
// model first and hand it to fDesplazar, which holds the timed loop for both.
constexpr int kFilas = 200000;

QByteArray fRuta(int i)
{
    // Row 123 gives "/fotos/2003/carpeta 2/IMG_123.JPG". The year changes with every row, so
    // neighbouring rows never share a folder.
    return "/fotos/" + QByteArray::number(2000 + i % 20) + "/carpeta " + QByteArray::number(i / 50) + "/IMG_"
        + QByteArray::number(i) + ".JPG";
}

QByteArray fFecha(int i)
{
    // Row 123 gives "2003/07/13 12:00:00". Months stay within 01 to 09 and days within 10 to 19,
    // so every date is valid and of equal width.
    return QByteArray::number(2000 + i % 20) + "/0" + QByteArray::number(1 + i % 9) + "/1"
        + QByteArray::number(i % 10) + " 12:00:00";
}

// The rows' texts, made once so that the timings are of the lists alone.
struct Datos {
    std::vector<QByteArray> rutas, fechas;
    Datos()
    {
        for (int i = 0; i < kFilas; ++i) {
            rutas.push_back(fRuta(i));
            fechas.push_back(fFecha(i));
        }
    }
};
const Datos& fDatos()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Datos d;
    return d;
}

std::unique_ptr<lumetra::CatalogueModel> fListaLumetra()
{
    const Datos& d = fDatos();
    auto lista = std::make_unique<lumetra::CatalogueModel>(QLatin1Char('.'));
    lista->beginLoad(kFilas);
    for (int i = 0; i < kFilas; ++i) {
        lista->appendRow(d.rutas[size_t(i)], d.fechas[size_t(i)], 1000 + i);
    }
    lista->endLoad();
    return lista;
}

std::unique_ptr<QStandardItemModel> fListaItems()
{
    const Datos& d = fDatos();
    auto m = std::make_unique<QStandardItemModel>(0, 4);
    for (int i = 0; i < kFilas; ++i) {
        const QString r = QString::fromUtf8(d.rutas[size_t(i)]);
        // For the path of row 123 the cut is 22: the name starts there, and the folder keeps its
        // final slash.
        const int corte = r.lastIndexOf(QLatin1Char('/')) + 1;
        auto* nombre = new QStandardItem(r.mid(corte));
        nombre->setCheckable(true);
        m->appendRow({nombre, new QStandardItem(QString::fromUtf8(d.fechas[size_t(i)])),
            new QStandardItem(QString::number((1000 + i) / 1024) + QStringLiteral(" KB")),
            new QStandardItem(r.left(corte))});
    }
    return m;
}

void BM_LlenarLumetra(benchmark::State& state)
{
    fDatos();
    for (auto _ : state)
        benchmark::DoNotOptimize(fListaLumetra());
}
BENCHMARK(BM_LlenarLumetra)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LlenarItems(benchmark::State& state)
{
    fDatos();
    for (auto _ : state)
        benchmark::DoNotOptimize(fListaItems());
}
BENCHMARK(BM_LlenarItems)->Unit(benchmark::kMillisecond)->Iterations(3);

// A jump of some pages and a full render of the view, as the user dragging the scroll bar sees it.
void fDesplazar(benchmark::State& state, QAbstractItemModel& modelo)
{
    lumetra::CatalogueView vista;
    // The view does not own the model; the caller must keep it alive until this function returns.
    vista.setModel(&modelo);
    vista.resize(500, 600);
    vista.show();
    QScrollBar* barra = vista.verticalScrollBar();
    int valor = 0;
    for (auto _ : state) {
        // Wraps within 0 to maximum: with a page step of 30 and a maximum of 1000, the first
        // values are 908 and 815. Adding 1 makes the last position reachable and avoids a division
        // by zero when there is nothing to scroll.
        valor = (valor + barra->pageStep() * 97) % (barra->maximum() + 1);
        barra->setValue(valor);
        benchmark::DoNotOptimize(vista.grab());
    }
}

void BM_PaginaLumetra(benchmark::State& state)
{
    auto lista = fListaLumetra();
    // Sorted before timing starts. Equal dates recur every 180 rows, so a page then draws rows
    // that were loaded far apart.
    lista->stableSort(lumetra::CatalogueModel::DateColumn, false);
    fDesplazar(state, *lista);
}
BENCHMARK(BM_PaginaLumetra)->Unit(benchmark::kMicrosecond);

void BM_PaginaItems(benchmark::State& state)
{
    auto lista = fListaItems();
    fDesplazar(state, *lista);
}
BENCHMARK(BM_PaginaItems)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lumetra::applyImageLimits();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
