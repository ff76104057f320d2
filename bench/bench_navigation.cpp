// A move of F11/F12 in each advance mode over a 1,000,000-row list, worst case: from one end to the
// other with no match on the way (every row of one folder and one day), the landing draw not
// counted. Reference: the same scan as a bare loop over a plain array of the day keys.
#include "AdvanceCommands.h"
#include "CatalogueModel.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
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
        modelo.fIniciarCarga(kFilas);
        for (qint64 i = 0; i < kFilas; ++i)
            modelo.fAnadir(
                "/fotos/2008/marzo/IMG_" + QByteArray::number(i) + ".JPG", "2008/03/10 10:00:00", 1000);
        modelo.fTerminarCarga();
        for (qint64 i = 0; i < kFilas; ++i)
            dias.push_back(modelo.dayKey(i));
    }
    Platform& platform() override { std::abort(); }
    QWidget* window() override { return nullptr; }
    qint64 rowCount() const override { return kFilas; }
    qint64 currentRow() const override { return actual; }
    qint64 selectedRow() const override { return actual; }
    QString rowPath(qint64) const override { return {}; }
    QString rowName(qint64) const override { return {}; }
    DayKey rowDay(qint64 r) const override { return modelo.dayKey(r); }
    qint64 rowFolder(qint64 r) const override { return modelo.folderKey(r); }
    bool ticked(qint64) const override { return false; }
    void setTicked(qint64, bool) override { }
    void showRow(qint64 r, bool, bool) override { destino = r; }
    bool navigating() const override { return bolNavegando; }
    void setNavigating(bool b) override { bolNavegando = b; }
    void step(int) override { }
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
    std::vector<DayKey> dias; // the reference's copy
    qint64 actual = 0;
    qint64 destino = -1;
    bool bolNavegando = false;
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
        l.actual = intDireccion > 0 ? 0 : kFilas - 1;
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

} // namespace

BENCHMARK_MAIN();
