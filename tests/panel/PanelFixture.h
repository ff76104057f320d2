// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window with the panel's controls over a small in-memory list, and a host that does what
// frmMain's show-row does for the panel: record the row, empty the staging picture, invalidate the
// page when asked, draw.

#include "catalogue/CatalogueModel.h"
#include "imaging/cThumbnailGenerator.h"
#include "support/FakePlatform.h"
#include "viewer/BusyState.h"
#include "viewer/ListContext.h"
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

// The list the panel shows: rows added by PanelFixture::fFilas (row n dated 2008/03/10 08:15:n, n
// KB), its busy state disabling a widget of its own.
class FakeHost : public ViewerHost {
public:
    CatalogueModel filas;
    QWidget fondo;
    BusyState estado {fondo, nullptr};
    ListContext lista {filas, estado};
    ViewPanel* panel = nullptr;
    int filaActual = 1;
    bool miniaturas = true;
    bool control = false;
    bool iniciando = false;
    int avisos = 0;
    int focos = 0; // times the focus was sent back to the list
    QStringList llamadas; // "Mostrar 3 R B", "Invertir 5 2", "Pulsar 0"
    QMap<QString, QString> ini;
    // Runs inside the stale-list warning, where the real one shows a modal message box.
    std::function<void()> alAvisar;

    // Back to a new host's state, the rows and the panel left for fFilas and fCrear.
    void fReiniciar()
    {
        lista.setCurrentRow(0);
        filaActual = 1;
        miniaturas = true;
        control = iniciando = false;
        avisos = focos = 0;
        llamadas.clear();
        ini.clear();
        alAvisar = nullptr;
    }

    int intFilaActual() const override { return filaActual; }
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
