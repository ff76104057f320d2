// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The viewing side of the main window: the thumbnail grid, the full view with zoom and pan, and
// the layout of the window's controls with the splitter. frmMain owns one and delegates to it.

#include "viewer/ViewerHost.h"

#include <QObject>
#include <QVector>

class QAction;
class QLineEdit;
class QMenu;
class QToolBar;
class QAbstractItemView;
class QWidget;

namespace lumetra {

class ListContext;

class Platform;
class cThumbnailGenerator;

// What fPaso is asked for.
enum class Step { First, Previous, Next, Last };

// Controls of the main window that the layout places but the panel does not own.
struct ViewWidgets {
    QWidget* ventana = nullptr; // frmMain's central area: parent of every placed control
    QToolBar* toolBar = nullptr;
    QAbstractItemView* lstFotos = nullptr;
    QLineEdit* txtInfo1 = nullptr;
    QLineEdit* txtInfo2 = nullptr;
    QLineEdit* txtInfo3 = nullptr;
    QMenu* mnuFoto = nullptr; // the "Foto" menu: also the full view's right-click menu
    QVector<QAction*> mnuOpcionesThump; // the three thumbnail-size entries (checkable)
};

class ViewPanel : public QObject {
    Q_OBJECT
public:
    ViewPanel(ViewerHost& host, ListContext& lista, Platform& platform, cThumbnailGenerator& generador,
        const ViewWidgets& w, QObject* parent = nullptr);
    ~ViewPanel() override;

    // Values read from the settings at start-up.
    void fIniciar(int intAncho, int intTamMini);

    // Layout
    void fDistribuir();
    void fRedistribuir();
    void fFijarAncho(int intPosicion); // twips, window coordinates
    void fRedimensionar(); // the window's resize event (minimise/restore aware)
    int intAncho() const;
    // The full view alone over the whole window (full screen and the slideshow); laid out at the next
    // fDistribuir.
    void fPantallaCompleta(bool bolActiva);

    // Thumbnail grid
    void fPintarVista(bool bolReconstruir); // thumbnail page or full view, as the mode says
    void fPaso(Step peticion);
    void fTamanoMiniatura(int i); // the thumbnail-size menu entry i
    void fInvalidarMiniaturas(); // every button's tag to "-1"
    void fOcultarMiniaturas();
    int intTamMini() const;
    int intPorPagina() const;
    // The thumbnails of the next page in the direction of travel are all made.
    bool bolPaginaAdelantada() const;

    // Full view
    void fVaciarPuente(); // forget the decoded picture before a change of row
    void fVaciarVista(); // the list became empty: no pictures at all
    void fAplicarModo();
    void fZoom(double dblValor);
    int intZoom() const;

    // Decodes of picture files for the full view since the panel was made, and those at full size.
    int intDecodificaciones() const;
    int intDecodificacionesCompletas() const;
    // Photos the full view showed from a decode made before they were asked for, and the decodes
    // made off the window's thread so far.
    int intVistasAdelantadas() const;
    int intDecodificacionesAdelante() const;
    // Decodes the full view made on the window's thread, and stand-ins made off it.
    int intDecodificacionesEnVentana() const;
    int intProvisionalesAdelante() const;
    // The full view shows a photo's embedded thumbnail (or a 1/8 decode) while its decode runs.
    bool bolProvisional() const;
    // A step came to a photo with nothing to show yet: the one before stays on screen until its
    // stand-in or its decode comes from the threads.
    bool bolEsperandoFoto() const;
    // The file whose picture the full view shows (empty: none).
    QString strFotoMostrada() const;

    // A deferred layout is armed, or came due inside a draw and waits for it to end.
    bool layoutPending() const;

signals:
    // The deferred layout came due: it runs now, or after the draw in progress.
    void layoutDue();
    // The deferred layout ran, the current row shown again and the focus given back.
    void layoutDone();

private:
    struct Impl;
    Impl* d;
};

} // namespace lumetra
