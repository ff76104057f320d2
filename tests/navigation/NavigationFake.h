// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of rows in memory that answers the commands as the main window would, and records what
// they asked of it.

#include "catalogue/CatalogueModel.h"
#include "commands/NavigationHost.h"
#include "viewer/BusyState.h"
#include "viewer/ListContext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

namespace lumetra::test {

// Stands in for the main window so that navigation commands can be run without the real one. The
// rows live in filas and the current position in contexto, while showRow plays the part of
// drawing: it moves the current row, works out the page and lets events run. Requests are recorded
// in public fields or counters that a test reads afterwards. Rows are added with fFilas or addRow
// before a command is run.
class NavigationFake : public NavigationHost {
public:
    explicit NavigationFake(Platform& p)
        : m_platform(p)
    {
        ventana.resize(400, 300);
        auto* capa = new QVBoxLayout(&ventana);
        lista = new QTreeView(&ventana);
        capa->addWidget(lista);
        // Both callbacks hold this, so the object must stay at one address for as long as contexto
        // may call them.
        contexto.setShowRow([this](qint64 r, bool b, bool o) { showRow(r, b, o); });
        contexto.setSelectedRow([this] { return seleccionada; });
    }

    // One row a date (yyyy/MM/dd HH:mm:ss), files f0.jpg, f1.jpg ... of one folder, unticked.
    void fFilas(const QStringList& fechas, const QString& strCarpeta = QStringLiteral("/r/"))
    {
        filas.fColumnas();
        for (int i = 0; i < fechas.size(); ++i)
            addRow(strCarpeta + QStringLiteral("f%1.jpg").arg(i), fechas[i]);
    }
    void addRow(const QString& strRuta, const QString& strFecha)
    {
        filas.fAgregarFila(strRuta, strFecha, QStringLiteral("0"));
    }

    Platform& platform() override { return m_platform; }
    QWidget* window() override { return &ventana; }
    ListContext& list() override { return contexto; }

    // The depth counter goes up on entry and down on exit, and intMaxDentro keeps its peak. A
    // value above 1 means that a second draw began while events ran inside the first.
    void showRow(qint64 r, bool bolReconstruir, bool bolOcupado)
    {
        ++intDentro;
        intMaxDentro = qMax(intMaxDentro, intDentro);
        mostradas.push_back(r);
        reconstruidas.push_back(bolReconstruir);
        if (bolOcupado)
            ventana.setEnabled(false);
        contexto.setCurrentRow(r);
        // The page follows the row only on a rebuild or on the first draw: row 25 with 12 rows a
        // page gives page 2. Otherwise it stays, even if the row lies on another page.
        if (bolReconstruir || pagina < 0)
            pagina = r / intPorPagina;
        // A real draw lets pending events run, as loading pictures does.
        if (alMostrar)
            alMostrar();
        QCoreApplication::processEvents();
        if (bolOcupado)
            ventana.setEnabled(true);
        --intDentro;
    }
    // The request is recorded before the early returns, so pasos also holds steps that moved
    // nothing. Only Next and Previous in thumbnail mode draw; with 30 rows, Next on page 1 shows
    // row 24, and on page 2 it does nothing because 36 is not below 30.
    void step(Step p) override
    {
        pasos.push_back(int(p) + 1);
        if (filas.rowTotal() == 0)
            return;
        // Held until step returns, so it covers the draw below, during which pending events may
        // ask for another move.
        const ListContext::MoveGuard guarda(contexto);
        if (!guarda)
            return;
        const qint64 n = filas.rowTotal();
        if (p == Step::Next && bolMiniaturas && (pagina + 1) * intPorPagina < n)
            showRow((pagina + 1) * intPorPagina, true, true);
        else if (p == Step::Previous && bolMiniaturas && pagina > 0)
            showRow((pagina - 1) * intPorPagina, true, true);
    }
    std::optional<std::pair<qint64, qint64>> pageRows() const override
    {
        if (pagina < 0)
            return std::nullopt;
        // The last row is included: page 2 of 30 rows is 24 to 29, not 24 to 35.
        return std::make_pair(pagina * intPorPagina, qMin(filas.rowTotal(), (pagina + 1) * intPorPagina) - 1);
    }
    bool thumbnailMode() const override { return bolMiniaturas; }
    void toggleThumbnailMode() override { bolMiniaturas = !bolMiniaturas; }
    int thumbSizeIndex() const override { return intTamMini; }
    void chooseThumbSize(int i) override { intTamMini = i; }
    int zoom() const override { return intZoom; }
    void setZoom(double d) override
    {
        // The exact value is kept here, as intZoom drops the fraction.
        zooms.push_back(d);
        intZoom = int(d);
    }
    void showExif() override { ++intExif; }
    void replaceRows(const std::vector<CatalogueRow>& nuevas) override
    {
        filas.fColumnas();
        for (const CatalogueRow& f : nuevas)
            addRow(f.strRuta, f.strFecha);
    }
    // No row changes place; the call is counted and the current row goes back to the first.
    void resortAsBefore() override
    {
        ++intReordenadas;
        contexto.setCurrentRow(0);
    }
    void reloadList() override { ++intRecargas; }
    void showInfoText(const QString& s) override { strInfo = s; }

    // Declaration order matters: ocupado is built from ventana, and contexto from filas and
    // ocupado.
    QWidget ventana;
    QTreeView* lista;
    CatalogueModel filas;
    BusyState ocupado {ventana, nullptr};
    ListContext contexto {filas, ocupado};
    qint64 seleccionada = -1;
    // -1 until the first draw; pageRows then has no answer to give.
    qint64 pagina = -1;
    qint64 intPorPagina = 12;
    bool bolMiniaturas = false;
    int intTamMini = 1;
    int intZoom = 0;
    int intExif = 0;
    int intReordenadas = 0;
    int intRecargas = 0;
    int intDentro = 0;
    int intMaxDentro = 0;
    QString strInfo;
    std::vector<qint64> mostradas;
    std::vector<bool> reconstruidas;
    std::vector<int> pasos; // fPaso's requests: 1 first, 2 previous, 3 next, 4 last
    std::vector<double> zooms;
    std::function<void()> alMostrar;

private:
    Platform& m_platform;
};

} // namespace lumetra::test
