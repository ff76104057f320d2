// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window with the panel's controls over a small in-memory list, and a host that does what
// frmMain's show-row does for the panel: record the row, empty the staging picture, invalidate the
// page when asked, draw.

#include "imaging/cThumbnailGenerator.h"
#include "support/FakePlatform.h"
#include "viewer/PhotoFrame.h"
#include "viewer/PhotoImage.h"
#include "viewer/ThumbnailButton.h"
#include "viewer/ViewPanel.h"
#include "viewer/ViewerHost.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace lumetra::test {

struct FakeRow {
    QString ruta;
    bool marcada = false;
};

class FakeHost : public ViewerHost {
public:
    std::vector<FakeRow> filas;
    ViewPanel* panel = nullptr;
    qint64 actual = 0;
    int filaActual = 1;
    bool miniaturas = true;
    bool control = false;
    bool iniciando = false;
    bool navegando = false;
    bool ocupado = false;
    int avisos = 0;
    int focos = 0; // times the focus was sent back to the list
    QStringList llamadas; // "Mostrar 3 R B", "Invertir 5 2", "Pulsar 0"
    QMap<QString, QString> ini;
    // Runs inside the stale-list warning, where the real one shows a modal message box.
    std::function<void()> alAvisar;

    QString fCelda(qint64 lngFila, Cell celda) const override;
    qint64 lngUltimaFila() const override { return qint64(filas.size()) - 1; }
    qint64 lngActual() const override { return actual; }
    int intFilaActual() const override { return filaActual; }
    bool isTicked(qint64 lngFila) const override { return filas.at(lngFila).marcada; }
    void setTicked(qint64 lngFila, bool bolMarca) override { filas.at(lngFila).marcada = bolMarca; }
    void fMostrarFila(qint64 lngPosicion, bool bolReconstruir, bool bolOcupado) override;
    void fInvertirMarcas(qint64 a, qint64 b) override;
    void fMensajeInfo(const QString& s) override { strMensaje = s; }
    QString strMensaje; // the last status message
    void fAvisoIncidencias() override
    {
        ++avisos;
        if (alAvisar)
            alAvisar();
    }
    bool fModoMiniaturas() const override { return miniaturas; }
    void fPulsarMiniaturas(bool b) override
    {
        miniaturas = b;
        llamadas << QStringLiteral("Pulsar %1").arg(b);
    }
    bool bolControlPulsado() const override { return control; }
    bool bolIniciando() const override { return iniciando; }
    bool bolOcupado() const override { return ocupado; }
    bool bolNavegando() const override { return navegando; }
    void fFijarNavegando(bool b) override { navegando = b; }
    void fEscribirAncho(int v) override { ini[QStringLiteral("ANCHO")] = QString::number(v); }
    void fEscribirTamMini(int v) override { ini[QStringLiteral("TAM_MINI")] = QString::number(v); }
    void fFocoLista() override { ++focos; }
};

// The window: 200 px of list and a lblFondo of 534 x 400 px (8010 x 6000 twips): 12 medium buttons.
class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void fCrear(int anchoPx = 734, int altoPx = 424, int intTamMini = 1);
    // Photos, or other files, in a temporary folder, as rows of the list.
    QString fFoto(const QString& nombre, int w, int h, int orientacion = 0);
    QString fArchivo(const QString& nombre, const QByteArray& bytes);
    void fFilas(const QStringList& rutas);

    QList<ThumbnailButton*> fBotones() const;
    PhotoImage* fImgFoto() const { return ventana->findChild<PhotoImage*>(QStringLiteral("imgFoto")); }
    PhotoFrame* fRecuadro() const { return ventana->findChild<PhotoFrame*>(QStringLiteral("frmRecuadro")); }
    QWidget* fControl(const char* nombre) const
    {
        return ventana->findChild<QWidget*>(QLatin1String(nombre));
    }

    QTemporaryDir dir;
    FakePlatform plataforma;
    std::unique_ptr<cThumbnailGenerator> generador;
    std::unique_ptr<QWidget> ventana;
    QTreeView* lstFotos = nullptr;
    QMenu* mnuFoto = nullptr;
    QVector<QAction*> tamanos;
    FakeHost host;
    std::unique_ptr<ViewPanel> panel;
};

} // namespace lumetra::test
