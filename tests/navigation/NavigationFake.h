// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of rows in memory that answers the commands as the main window would, and records what
// they asked of it.

#include "commands/NavigationHost.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

namespace lumetra::test {

class NavigationFake : public NavigationHost {
public:
    struct Fila {
        QString strRuta;
        QString strFecha; // yyyy/MM/dd HH:mm:ss
        bool bolMarca = false;
    };

    explicit NavigationFake(Platform& p)
        : m_platform(p)
    {
        ventana.resize(400, 300);
        auto* capa = new QVBoxLayout(&ventana);
        lista = new QTreeView(&ventana);
        capa->addWidget(lista);
    }

    void fFilas(const QStringList& fechas, const QString& strCarpeta = QStringLiteral("/r/"))
    {
        filas.clear();
        for (int i = 0; i < fechas.size(); ++i)
            filas.push_back({strCarpeta + QStringLiteral("f%1.jpg").arg(i), fechas[i]});
    }

    Platform& platform() override { return m_platform; }
    QWidget* window() override { return &ventana; }
    qint64 rowCount() const override { return qint64(filas.size()); }
    qint64 currentRow() const override { return actual; }
    qint64 selectedRow() const override { return seleccionada; }
    QString rowPath(qint64 r) const override { return filas[size_t(r)].strRuta; }
    QString rowName(qint64 r) const override
    {
        return filas[size_t(r)].strRuta.section(QLatin1Char('/'), -1);
    }
    DayKey rowDay(qint64 r) const override { return dayKeyFromText(filas[size_t(r)].strFecha); }
    qint64 rowFolder(qint64 r) const override
    {
        const QString& s = filas[size_t(r)].strRuta;
        return qint64(qHash(s.left(s.lastIndexOf(QLatin1Char('/')) + 1)));
    }
    bool ticked(qint64 r) const override { return filas[size_t(r)].bolMarca; }
    void setTicked(qint64 r, bool b) override { filas[size_t(r)].bolMarca = b; }

    void showRow(qint64 r, bool bolReconstruir, bool bolOcupado) override
    {
        ++intDentro;
        intMaxDentro = qMax(intMaxDentro, intDentro);
        mostradas.push_back(r);
        reconstruidas.push_back(bolReconstruir);
        if (bolOcupado)
            ventana.setEnabled(false);
        actual = r;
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
    bool navigating() const override { return bolNavegando; }
    void setNavigating(bool b) override { bolNavegando = b; }
    void step(int p) override
    {
        pasos.push_back(p);
        if (bolNavegando || filas.empty())
            return;
        bolNavegando = true;
        const qint64 n = rowCount();
        if (p == 3 && bolMiniaturas && (pagina + 1) * intPorPagina < n)
            showRow((pagina + 1) * intPorPagina, true, true);
        else if (p == 2 && bolMiniaturas && pagina > 0)
            showRow((pagina - 1) * intPorPagina, true, true);
        bolNavegando = false;
    }
    std::optional<std::pair<qint64, qint64>> pageRows() const override
    {
        if (pagina < 0)
            return std::nullopt;
        return std::make_pair(pagina * intPorPagina, qMin(rowCount(), (pagina + 1) * intPorPagina) - 1);
    }
    bool thumbnailMode() const override { return bolMiniaturas; }
    void toggleThumbnailMode() override { bolMiniaturas = !bolMiniaturas; }
    int thumbSizeIndex() const override { return intTamMini; }
    void chooseThumbSize(int i) override { intTamMini = i; }
    int zoom() const override { return intZoom; }
    void setZoom(double d) override
    {
        zooms.push_back(d);
        intZoom = int(d);
    }
    void showExif() override { ++intExif; }
    void replaceRows(const std::vector<CatalogueRow>& nuevas) override
    {
        filas.clear();
        for (const CatalogueRow& f : nuevas)
            filas.push_back({f.strRuta, f.strFecha});
    }
    void resortAsBefore() override
    {
        ++intReordenadas;
        actual = 0;
    }
    void reloadList() override { ++intRecargas; }
    void showInfoText(const QString& s) override { strInfo = s; }

    QWidget ventana;
    QTreeView* lista;
    std::vector<Fila> filas;
    qint64 actual = 0;
    qint64 seleccionada = -1;
    qint64 pagina = -1;
    qint64 intPorPagina = 12;
    bool bolNavegando = false;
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
    std::vector<int> pasos;
    std::vector<double> zooms;
    std::function<void()> alMostrar;

private:
    Platform& m_platform;
};

} // namespace lumetra::test
