#pragma once
// A window with the panel's controls over a small in-memory list, and a host that does what
// frmMain's show-row does for the panel: record the row, empty the staging picture, invalidate the
// page when asked, draw.

#include "FakePlatform.h"
#include "PhotoFrame.h"
#include "PhotoImage.h"
#include "Rejilla.h"
#include "ViewPanel.h"
#include "ViewerHost.h"
#include "cThumbnailGenerator.h"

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

struct Fila {
    QString ruta;
    bool marcada = false;
};

class HostPrueba : public ViewerHost {
public:
    std::vector<Fila> filas;
    ViewPanel* panel = nullptr;
    qint64 actual = 0;
    int filaActual = 1;
    bool miniaturas = true;
    bool control = false;
    bool iniciando = false;
    bool navegando = false;
    int avisos = 0;
    QStringList llamadas; // "Mostrar 3 R B", "Invertir 5 2", "Pulsar 0"
    QMap<QString, QString> ini;
    // Runs inside the stale-list warning, where the real one shows a modal message box.
    std::function<void()> alAvisar;

    QString fCelda(qint64 lngFila, int intCodigo) const override;
    qint64 lngUltimaFila() const override { return qint64(filas.size()) - 1; }
    qint64 lngActual() const override { return actual; }
    int intFilaActual() const override { return filaActual; }
    bool fMarcada(qint64 lngFila) const override { return filas.at(lngFila - 1).marcada; }
    void fMarcar(qint64 lngFila, bool bolMarca) override { filas.at(lngFila - 1).marcada = bolMarca; }
    void fMostrarFila(qint64 lngPosicion, bool bolReconstruir, bool bolOcupado) override;
    void fInvertirMarcas(qint64 a, qint64 b) override;
    void fMensajeInfo(const QString&) override { }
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
    bool& bolNavegando() override { return navegando; }
    void fEscribirIni(const QString& k, const QString& v) override { ini[k] = v; }
    void fFocoLista() override { }
};

// The window: 200 px of list and a lblFondo of 534 x 400 px (8010 x 6000 twips): 12 medium buttons.
class PanelPrueba : public ::testing::Test {
protected:
    void SetUp() override;
    void fCrear(int anchoPx = 734, int altoPx = 424, int intTamMini = 1);
    // Photos, or other files, in a temporary folder, as rows of the list.
    QString fFoto(const QString& nombre, int w, int h, int orientacion = 0);
    QString fArchivo(const QString& nombre, const QByteArray& bytes);
    void fFilas(const QStringList& rutas);

    QList<RejillaBoton*> fBotones() const;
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
    HostPrueba host;
    std::unique_ptr<ViewPanel> panel;
};

} // namespace lumetra::test
