// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/ViewPanel.h"

#include "catalogue/MediaKinds.h"
#include "imaging/PagePlan.h"
#include "imaging/PhotoDocument.h"
#include "imaging/PhotoPrefetch.h"
#include "imaging/cThumbnailGenerator.h"
#include "platform/Platform.h"
#include "viewer/InfoPanel.h"
#include "viewer/ListContext.h"
#include "viewer/PanelGeometry.h"
#include "viewer/PhotoFrame.h"
#include "viewer/PhotoImage.h"
#include "viewer/SplitterButton.h"
#include "viewer/ThumbnailButton.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRubberBand>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

static void fIniciarRecursos()
{
    Q_INIT_RESOURCE(lumetra);
}

namespace lumetra {

namespace {

using namespace geometry;

const QString kProcesando = QStringLiteral("Procesando...");
const QString kNoExiste = QStringLiteral("(No existe)");
const QString kErrorMiniatura = QStringLiteral("Error al generar el Thumbnail: ");
const QString kNoDisponible = QStringLiteral("(No disponible)");
const QString kVideo = QStringLiteral("v  i  d  e  o");
// Stand-ins made ahead, and kept behind: enough steps of a key repeating every 30 ms to cover the
// 1/8 decode of a 24 MP photo (70-210 ms) as it begins.
constexpr int kProvisionales = 8;

// Pixel geometry of a twip rectangle: both edges converted, so neighbours meet without gaps.
QRect fPixelesRect(const Rect& r)
{
    const int x = twips::toPixels(r.left), y = twips::toPixels(r.top);
    return QRect(x, y, std::max(0, twips::toPixels(r.left + r.width) - x),
        std::max(0, twips::toPixels(r.top + r.height) - y));
}

} // namespace

struct ViewPanel::Impl {
    Impl(ViewerHost& h, ListContext& l, Platform& p, cThumbnailGenerator& g, const ViewWidgets& vw)
        : host(h)
        , contexto(l)
        , platform(p)
        , generador(g)
        , w(vw)
    {
        // A thumbnail waits on more than the processor (the disk, a video's reads, the decode budget
        // that a large photo holds): with one worker on a one-processor machine, a single slow file
        // would keep every other button of the page empty until it is done.
        pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    }

    ViewerHost& host;
    ListContext& contexto;
    Platform& platform;
    cThumbnailGenerator& generador;
    ViewWidgets w;

    QLabel* lblFondo = nullptr;
    PhotoFrame* frmRecuadro = nullptr;
    PhotoImage* imgFoto = nullptr;
    SplitterButton* cmdAncho = nullptr;
    QVector<ThumbnailButton*> cmdMini;
    QPointer<QWidget> ventanaViva;
    QTimer Timer1;
    QThreadPool pool;

    // Twip geometry of the placed controls; imgFoto's is relative to frmRecuadro.
    Rect rLista, rFondo, rRecuadro, rFoto;

    int intAncho = ANCHO_INICIAL; // as the user set it; a narrow window draws less (fAnchoVisto)
    InfoBoxes cajas;
    int intTamMini = 0;
    int intPorPagina = 1;
    Grid rejilla;
    bool bolMinimizada = false;
    bool bolPantallaCompleta = false; // the full view's frame covers the whole window

    // A layout or a draw lets events run (and the stale-list warning and the generator's messages are
    // modal). A deferred layout that comes due meanwhile waits for the outermost one to end, and a
    // draw whose buttons were rebuilt, or that a newer draw replaced, stops where it finds out.
    int intEnCurso = 0;
    bool bolDistribucionPendiente = false;
    int intGeneracion = 0; // of the button array: one more on every rebuild
    int intDibujos = 0; // draws started

    struct EnCurso {
        explicit EnCurso(Impl& i)
            : d(i)
        {
            ++d.intEnCurso;
        }
        ~EnCurso()
        {
            if (--d.intEnCurso == 0 && std::exchange(d.bolDistribucionPendiente, false))
                d.Timer1.start();
        }
        Impl& d;
    };
    // After events ran inside draw number intDibujo of the array intGeneracionVista.
    bool fSuperado(int intDibujo, int intGeneracionVista) const
    {
        return intDibujo != intDibujos || intGeneracionVista != intGeneracion;
    }
    int intZoom = 100;
    PhotoDocument imgPuente; // the staging picture
    // The photos next to the one on screen, decoded before they are asked for.
    PhotoPrefetch prefetch;
    qint64 lngUltimaVista = -1; // the row the full view showed last: the direction of travel
    bool bolProcesando = false; // "Procesando..." is shown
    QString strEsperada; // the photo a step waits for, the one before still on screen
    QString strMostrada; // the file of the picture on imgFoto
    int intAdelantadas = 0; // photos shown from a decode made ahead
    double dblArrastreX = 0, dblArrastreY = 0;
    bool bolArrastrando = false;

    QPixmap imgErrorLista, imgVacio;
    QImage imgNoImagen;
    QCursor cursorMover;

    int fAnchoVentana() const { return twips::fromPixels(w.ventana->width()); }
    int fAltoVentana() const { return twips::fromPixels(w.ventana->height()); }
    qint64 fFilas() const { return contexto.lastRow() + 1; }

    static void fColocar(QWidget* control, const Rect& r)
    {
        if (control)
            control->setGeometry(fPixelesRect(r));
    }

    void fDistribuir();
    int fAnchoVisto() const { return limitListWidth(intAncho, fAnchoVentana(), intTamMini); }
    InfoTextSizes fMedirCajas() const;
    void fColocarCajas();
    void fFocoTrasDistribuir();
    void fCrearMiniaturas();
    void fAlturas();
    void fSoltarDivisor(QPoint pVentana, ViewPanel& panel);

    void fPintarMiniaturas(bool bolReconstruir);
    struct PaginaTrabajo {
        bool existe = false;
        int indice = -1; // into the page's jobs
        bool hecho = false;
        std::optional<cThumbnailGenerator::Output> previo; // made ahead, with the page before
    };
    // The thumbnails of the page the user goes to next, made while this one is looked at.
    struct Adelanto {
        QList<cThumbnailGenerator::Job> trabajos;
        QList<QDateTime> fechas; // of each file when its job was made: a file changed since is made again
        QFuture<cThumbnailGenerator::Output> futuro;
    } adelanto;
    qint64 lngUltimaPagina = -1; // the first row of the page drawn last: the direction of travel
    bool bolBotonesAlInstante = true; // each button is painted as soon as its thumbnail is on it
    void fAdelantarPagina(qint64 lngPrimera);
    std::optional<cThumbnailGenerator::Output> fDeAdelanto(const cThumbnailGenerator::Job& trabajo);
    bool fAplicarPagina(const PagePlan& plan, std::vector<PaginaTrabajo>& pagina,
        const QList<cThumbnailGenerator::Job>& trabajos, QFuture<cThumbnailGenerator::Output>& futuro,
        int intDibujo, int intGeneracionVista);
    bool fAplicarBoton(
        const PagePlan& plan, int k, PaginaTrabajo& t, const QFuture<cThumbnailGenerator::Output>& futuro);
    void fPulsarMiniatura(ThumbnailButton* b, Qt::MouseButton boton, Qt::KeyboardModifiers mods);
    void fColorear(ThumbnailButton* b, qint64 j);

    void fPintarFoto();
    void fCargarPuente(const QString& strRuta);
    void fMostrarPuente();
    void fVecinos(const QString& strRuta);
    void fDecodificada(const QString& strRuta);
    PhotoView fVista() const
    {
        return {intZoom, fPixelesRect(rRecuadro).size(), QSize(rRecuadro.width, rRecuadro.height)};
    }
    void fCompletarResolucion();
    void fEncajarImagen();
    void fPulsarFoto(QMouseEvent* e);
    void fMoverFoto(QMouseEvent* e);
    void fSoltarFoto(QMouseEvent* e);
};

ViewPanel::ViewPanel(ViewerHost& host, ListContext& lista, Platform& platform, cThumbnailGenerator& generador,
    const ViewWidgets& w, QObject* parent)
    : QObject(parent)
    , d(new Impl(host, lista, platform, generador, w))
{
    fIniciarRecursos();
    d->imgErrorLista = QPixmap(QStringLiteral(":/lumetra/imgErrorLista.png"));
    d->imgVacio = QPixmap(QStringLiteral(":/lumetra/imgVacio.png"));
    d->imgNoImagen
        = QImage(QStringLiteral(":/lumetra/imgNoImagen.png")).convertToFormat(QImage::Format_RGB32);
    d->cursorMover = QCursor(QPixmap(QStringLiteral(":/lumetra/cursorMover.png")), 16, 16);

    QWidget* v = w.ventana;
    d->lblFondo = new QLabel(v);
    d->lblFondo->setObjectName(QStringLiteral("lblFondo"));
    d->lblFondo->setAutoFillBackground(true);
    d->lblFondo->setBackgroundRole(QPalette::Base);

    d->frmRecuadro = new PhotoFrame(v);
    d->frmRecuadro->hide();
    d->frmRecuadro->onRelease = [this](QMouseEvent* e) {
        if (e->button() == Qt::RightButton && d->w.mnuFoto)
            d->w.mnuFoto->popup(e->globalPosition().toPoint());
    };
    d->imgFoto = new PhotoImage(d->frmRecuadro);
    d->imgFoto->hide();
    d->imgFoto->onPress = [this](QMouseEvent* e) { d->fPulsarFoto(e); };
    d->imgFoto->onMove = [this](QMouseEvent* e) { d->fMoverFoto(e); };
    d->imgFoto->onRelease = [this](QMouseEvent* e) { d->fSoltarFoto(e); };

    d->prefetch.onReady = [this](const QString& strRuta) { d->fDecodificada(strRuta); };
    // As fEncajarImagen places the picture: the same twips, the same rounding to pixels.
    d->prefetch.displaySize = [](QSize natural, const PhotoView& vista) {
        const Rect r = fitPicture(vista.zoom, vista.frameUnits.width(), vista.frameUnits.height(),
            twips::fromPixels(natural.width()), twips::fromPixels(natural.height()));
        return fPixelesRect(r).size();
    };

    d->cmdAncho = new SplitterButton(v);
    d->cmdAncho->onDrop = [this](QPoint p) { d->fSoltarDivisor(p, *this); };

    // Element 0 of the button array exists from the start; the layout makes the rest.
    auto* b0 = new ThumbnailButton(v);
    b0->hide();
    b0->onPress = [this](ThumbnailButton* b, Qt::MouseButton m, Qt::KeyboardModifiers k) {
        d->fPulsarMiniatura(b, m, k);
    };
    d->cmdMini.push_back(b0);
    d->ventanaViva = v;

    d->Timer1.setSingleShot(true);
    // The window manager sends a drag of the window border as resize events some tens of
    // milliseconds apart: the layout waits until they have stopped for a moment.
    d->Timer1.setInterval(200);
    connect(&d->Timer1, &QTimer::timeout, this, [this] {
        if (d->intEnCurso > 0) {
            d->bolDistribucionPendiente = true;
            emit layoutDue();
            return;
        }
        emit layoutDue();
        fDistribuir();
        if (d->fFilas() > 0)
            d->host.fMostrarFila(d->contexto.currentRow(), true, false);
        d->fFocoTrasDistribuir();
        emit layoutDone();
    });
}

ViewPanel::~ViewPanel()
{
    // The controls made here call back into the panel: they go with it, unless the window took
    // them first.
    if (d->ventanaViva) {
        qDeleteAll(d->cmdMini);
        delete d->cmdAncho;
        delete d->frmRecuadro;
        delete d->lblFondo;
    }
    delete d;
}

void ViewPanel::fIniciar(int intAncho, int intTamMini)
{
    d->intAncho = intAncho;
    d->intTamMini = std::clamp(intTamMini, 0, 2);
    for (int i = 0; i < d->w.mnuOpcionesThump.size(); ++i)
        d->w.mnuOpcionesThump[i]->setChecked(i == d->intTamMini);

    d->fColocarCajas();
    if (d->w.toolBar && d->w.toolBar->parentWidget() == d->w.ventana)
        Impl::fColocar(d->w.toolBar, {0, 0, d->fAnchoVentana(), d->cajas.intAltoHerramientas});
    d->rLista = {0, d->cajas.intAltoBarra, d->fAnchoVisto(), 0};
    d->rFondo = {d->fAnchoVisto(), d->cajas.intAltoBarra, 0, 0};
    d->fAlturas();
}

namespace {
// Twips a line box needs to show this text whole: the text, the box's inner margins and the cursor.
int fAnchoEnCaja(const QLineEdit* caja, const QString& strTexto)
{
    const QMargins m = caja->textMargins() + caja->contentsMargins();
    return twips::fromPixels(caja->fontMetrics().horizontalAdvance(strTexto) + m.left() + m.right() + 6);
}
// A line box draws its text one pixel inside its margins, top and bottom; the style's size hint
// adds padding a frameless box does not draw, so it is not used.
int fAltoCaja(QLineEdit* caja)
{
    caja->ensurePolished(); // the style sheet sets box 1's bold font
    const QMargins m = caja->textMargins() + caja->contentsMargins();
    return twips::fromPixels(caja->fontMetrics().height() + 2 + m.top() + m.bottom());
}
} // namespace

InfoTextSizes ViewPanel::Impl::fMedirCajas() const
{
    InfoTextSizes m;
    if (w.txtInfo1) {
        m.intAlto1 = fAltoCaja(w.txtInfo1);
        const qint64 n = std::max<qint64>(fFilas(), 1);
        for (const QString& t :
            {InfoPanel::fTextoPosicion(n - 1, n), QStringLiteral("Analizando..."), kProcesando})
            m.intAncho1 = std::max(m.intAncho1, fAnchoEnCaja(w.txtInfo1, t));
    }
    if (w.txtInfo2) {
        m.intAlto2 = fAltoCaja(w.txtInfo2);
        // Beside the notice box 2 must hold the date and the size whole and still a long file name
        // (a phone's); wherever that does not fit, it gets a row of its own.
        m.intAncho2 = fAnchoEnCaja(w.txtInfo2,
            InfoPanel::kNombreLargo
                + InfoPanel::fTextoFechaTamano(
                    QStringLiteral("2008/08/28 08:08:08"), QStringLiteral("9.999.999 KB")));
    }
    if (w.txtInfo3) {
        m.intAlto3 = fAltoCaja(w.txtInfo3);
        m.intAncho3 = fAnchoEnCaja(w.txtInfo3, w.txtInfo3->text());
    }
    return m;
}

// Boxes 1 and 2 follow the row count (a longer position text widens box 1); box 3 the window's
// right edge. The toolbar row's height depends on the font alone.
void ViewPanel::Impl::fColocarCajas()
{
    cajas = infoBoxes(fMedirCajas(), fAnchoVentana(), twips::fromPixels(platform.fAnchoPantalla()));
    fColocar(w.txtInfo1, cajas.info1);
    fColocar(w.txtInfo2, cajas.info2);
    fColocar(w.txtInfo3, cajas.info3);
}

// Focus goes to the toolbar during the layout. The busy state gives it back to the list when it
// ends; a layout that ran outside it does so itself, or the list keys would do nothing.
void ViewPanel::Impl::fFocoTrasDistribuir()
{
    if (!contexto.busy())
        host.fFocoLista();
}

// ---- Layout ----------------------------------------------------------------------------------

void ViewPanel::Impl::fAlturas()
{
    rFondo.height = std::max(0, fAltoVentana() - rFondo.top);
    rLista.height = std::max(0, fAltoVentana() - rLista.top);
    fColocar(lblFondo, rFondo);
    fColocar(w.lstFotos, rLista);
}

void ViewPanel::fDistribuir()
{
    d->fDistribuir();
}

void ViewPanel::Impl::fDistribuir()
{
    EnCurso enCurso(*this);
    const int anchoS = fAnchoVentana(), altoS = fAltoVentana();

    frmRecuadro->hide();
    imgFoto->hide();
    for (int k = 0; k < intPorPagina && k < cmdMini.size(); ++k)
        cmdMini[k]->hide();
    QCoreApplication::processEvents();

    fColocarCajas();
    rLista.top = rFondo.top = cajas.intAltoBarra;
    fAlturas();
    // The panel keeps its room for one thumbnail in a window narrowed after the splitter was set.
    const int intAnchoVisto = fAnchoVisto();
    rLista.width = intAnchoVisto;
    fColocar(w.lstFotos, rLista);

    rFondo.left = intAnchoVisto;
    rFondo.width = std::max(0, anchoS - intAnchoVisto);
    fColocar(lblFondo, rFondo);

    // Far taller than the window, so only a plain vertical bar shows.
    fColocar(cmdAncho, {rFondo.left - SOLAPE_DIVISOR, rFondo.top - altoS, ANCHO_DIVISOR, 3 * altoS});
    cmdAncho->raise();
    cmdAncho->show();

    if (w.toolBar) {
        if (w.toolBar->parentWidget() == w.ventana)
            fColocar(w.toolBar, {0, 0, anchoS, cajas.intAltoHerramientas});
        w.toolBar->setFocus();
    }
    for (QLineEdit* t : {w.txtInfo1, w.txtInfo2, w.txtInfo3})
        if (t)
            t->raise();

    rRecuadro = {rFondo.left + MARGEN_PANEL, rFondo.top + MARGEN_PANEL,
        std::max(0, rFondo.width - 2 * MARGEN_PANEL), std::max(0, rFondo.height - 2 * MARGEN_PANEL)};
    if (bolPantallaCompleta)
        rRecuadro = {0, 0, anchoS, altoS};
    fColocar(frmRecuadro, rRecuadro);
    frmRecuadro->raise();
    frmRecuadro->setVisible(!host.fModoMiniaturas());

    rFoto = {0, 0, rRecuadro.width, rRecuadro.height};
    fColocar(imgFoto, rFoto);

    fCrearMiniaturas();
    cmdMini[0]->raise();
}

void ViewPanel::Impl::fCrearMiniaturas()
{
    ++intGeneracion;
    while (cmdMini.size() > 1)
        delete cmdMini.takeLast();

    rejilla = gridFor(rFondo.width, rFondo.height, intTamMini);
    generador.DesiredWidth = rejilla.pixelesMiniatura;
    generador.DesiredHeight = rejilla.pixelesMiniatura;
    intPorPagina = rejilla.intPorPagina;

    cmdMini[0]->tag = -1;
    fColocar(cmdMini[0], buttonRect(rejilla, 0, rFondo.left, rFondo.top));
    for (int k = 1; k < intPorPagina; ++k) {
        auto* b = new ThumbnailButton(w.ventana);
        b->hide();
        b->onPress = cmdMini[0]->onPress;
        fColocar(b, buttonRect(rejilla, k, rFondo.left, rFondo.top));
        b->raise();
        cmdMini.push_back(b);
    }
}

void ViewPanel::fRedistribuir()
{
    fDistribuir();
    if (d->fFilas() > 0)
        d->host.fMostrarFila(d->contexto.currentRow(), true, true);
    d->fFocoTrasDistribuir();
}

void ViewPanel::fFijarAncho(int intPosicion)
{
    d->intAncho = limitListWidth(intPosicion, d->fAnchoVentana(), d->intTamMini);
    d->host.fEscribirAncho(d->intAncho);
    fRedistribuir();
}

void ViewPanel::Impl::fSoltarDivisor(QPoint pVentana, ViewPanel& panel)
{
    // Hidden controls and the splitter itself receive no drop.
    QWidget* bajo = w.ventana->childAt(pVentana);
    for (QWidget* c = bajo; c && c != w.ventana; c = c->parentWidget()) {
        const int X = twips::fromPixels(c->mapFrom(w.ventana, pVentana).x());
        if (c == w.lstFotos)
            return panel.fFijarAncho(rLista.left + X);
        if (c == lblFondo)
            return panel.fFijarAncho(rFondo.left + X);
        if (c == frmRecuadro)
            return panel.fFijarAncho(rRecuadro.left + X);
        if (c == imgFoto)
            return panel.fFijarAncho(rFoto.left + X + rRecuadro.left);
        if (auto* b = dynamic_cast<ThumbnailButton*>(c))
            return panel.fFijarAncho(twips::fromPixels(b->x()) + X);
        if (c == cmdAncho)
            return;
    }
}

void ViewPanel::fRedimensionar()
{
    if (d->w.ventana->window()->isMinimized()) {
        d->bolMinimizada = true;
        return;
    }
    if (d->bolMinimizada) {
        d->bolMinimizada = false;
        return;
    }
    d->fAlturas();
    if (d->host.bolIniciando() && d->intEnCurso == 0)
        fDistribuir();
    else
        d->Timer1.start();
}

void ViewPanel::fPantallaCompleta(bool bolActiva)
{
    d->bolPantallaCompleta = bolActiva;
}

int ViewPanel::intAncho() const
{
    return d->intAncho;
}

// ---- Thumbnail grid --------------------------------------------------------------------------

void ViewPanel::fPintarVista(bool bolReconstruir)
{
    d->fColocarCajas(); // the row count, and with it the position text, may have changed
    // A wider position text can send the path box to a row of its own, or back: the list and the
    // panel move with it, in the layout that follows a resize.
    if (d->cajas.intAltoBarra != d->rFondo.top && d->rFondo.top != 0)
        d->Timer1.start();
    if (d->host.fModoMiniaturas())
        d->fPintarMiniaturas(bolReconstruir);
    else
        d->fPintarFoto();
}

void ViewPanel::Impl::fColorear(ThumbnailButton* b, qint64 j)
{
    const bool marcada = contexto.isTicked(j);
    const bool actual = j == contexto.currentRow();
    const QPalette& pal = b->palette();
    if (actual && marcada)
        b->background = pal.color(QPalette::Active, QPalette::Highlight);
    else if (marcada)
        b->background = QColor(0x7A, 0x96, 0xDF); // inactive title bar
    else if (actual)
        b->background = QColor(0xFF, 0xFF, 0x00);
    else
        b->background = pal.color(QPalette::Active, QPalette::Base);
}

void ViewPanel::Impl::fPintarMiniaturas(bool bolReconstruir)
{
    EnCurso enCurso(*this);
    // The full view's pictures are of no use here.
    prefetch.clear();
    lngUltimaVista = -1;
    strEsperada.clear();
    // A page whose every thumbnail is at hand (made ahead, or shown already) is drawn in one go, in one
    // frame; any other page says "Procesando..." and lets events run, then shows each button as its
    // thumbnail comes in.
    const int intDibujo = ++intDibujos, intGeneracionVista = intGeneracion;
    cmdMini[0]->show();

    // A page drawn from scratch loses its captions, but is not painted empty first: each button keeps
    // its old picture until its new one replaces it, so a rebuilt page costs what a page change does.
    if (bolReconstruir)
        for (ThumbnailButton* b : cmdMini)
            b->setText(QString());

    std::vector<qint64> tags;
    tags.reserve(size_t(cmdMini.size()));
    for (ThumbnailButton* b : cmdMini)
        tags.push_back(b->tag);
    const PagePlan plan = planPage(contexto.currentRow(), intPorPagina, fFilas(), tags);

    // Files are tested in page order; each job is a value of its own, made in parallel. Those made
    // ahead with the page before are taken as they are.
    std::vector<PaginaTrabajo> pagina(plan.steps.size());
    QList<cThumbnailGenerator::Job> porHacer;
    for (int k = 0; k < int(plan.steps.size()); ++k) {
        if (plan.steps[size_t(k)] != PagePlan::Step::Load)
            continue;
        PaginaTrabajo& t = pagina[size_t(k)];
        const QString ruta = contexto.cell(plan.row(k), Cell::Path);
        t.existe = QFileInfo::exists(ruta);
        if (!t.existe)
            continue;
        const cThumbnailGenerator::Job trabajo {
            ruta, generador.DesiredWidth, generador.DesiredHeight, generador.Options};
        t.previo = fDeAdelanto(trabajo);
        if (!t.previo) {
            t.indice = int(porHacer.size());
            porHacer.push_back(trabajo);
        }
    }
    // What was made ahead for another page would only hold the pool up.
    adelanto.futuro.cancel();
    adelanto = {};
    bolBotonesAlInstante = !porHacer.isEmpty();
    if (bolBotonesAlInstante) {
        host.fMensajeInfo(kProcesando);
        QCoreApplication::processEvents();
        if (fSuperado(intDibujo, intGeneracionVista))
            return;
    }
    QFuture<cThumbnailGenerator::Output> futuro;
    if (!porHacer.isEmpty())
        futuro = QtConcurrent::mapped(&pool, porHacer, &cThumbnailGenerator::make);
    if (!fAplicarPagina(plan, pagina, porHacer, futuro, intDibujo, intGeneracionVista)) {
        // Superseded: the thumbnails not begun yet would only hold the pool up for the next page.
        futuro.cancel();
        return;
    }
    if (bolBotonesAlInstante)
        host.fMensajeInfo(QString());
    fAdelantarPagina(plan.row(0));
}

// The next page in the direction of travel (forwards after a jump) has its thumbnails made now.
void ViewPanel::Impl::fAdelantarPagina(qint64 lngPrimera)
{
    const qint64 lngPaso = lngUltimaPagina >= 0 && lngPrimera < lngUltimaPagina ? -1 : 1;
    lngUltimaPagina = lngPrimera;
    const qint64 lngDesde = lngPrimera + lngPaso * intPorPagina;
    if (lngDesde < 0 || lngDesde > contexto.lastRow())
        return;
    for (qint64 j = lngDesde; j < lngDesde + intPorPagina && j <= contexto.lastRow(); ++j) {
        const QString ruta = contexto.cell(j, Cell::Path);
        const QFileInfo info(ruta);
        if (!info.exists())
            continue;
        adelanto.trabajos.push_back(
            {ruta, generador.DesiredWidth, generador.DesiredHeight, generador.Options});
        adelanto.fechas.push_back(info.lastModified());
    }
    if (!adelanto.trabajos.isEmpty())
        adelanto.futuro = QtConcurrent::mapped(&pool, adelanto.trabajos, &cThumbnailGenerator::make);
}

std::optional<cThumbnailGenerator::Output> ViewPanel::Impl::fDeAdelanto(
    const cThumbnailGenerator::Job& trabajo)
{
    for (qsizetype i = 0; i < adelanto.trabajos.size(); ++i) {
        const cThumbnailGenerator::Job& a = adelanto.trabajos[i];
        if (a.Filename != trabajo.Filename || a.DesiredWidth != trabajo.DesiredWidth
            || a.DesiredHeight != trabajo.DesiredHeight || a.Options != trabajo.Options)
            continue;
        if (!adelanto.futuro.isResultReadyAt(int(i))
            || QFileInfo(a.Filename).lastModified() != adelanto.fechas[i])
            return std::nullopt;
        return adelanto.futuro.resultAt(int(i));
    }
    return std::nullopt;
}

// Puts each result on its button as it arrives, so the page fills in while a slow video is still
// decoding. What shows a message (a missing file's warning, a generator's error) waits for every
// button before it, so the messages come in page order; the rest go up at once.
bool ViewPanel::Impl::fAplicarPagina(const PagePlan& plan, std::vector<PaginaTrabajo>& pagina,
    const QList<cThumbnailGenerator::Job>& trabajos, QFuture<cThumbnailGenerator::Output>& futuro,
    int intDibujo, int intGeneracionVista)
{
    const int n = int(plan.steps.size());
    const auto listo = [&](int k) {
        const PaginaTrabajo& t = pagina[size_t(k)];
        return plan.steps[size_t(k)] != PagePlan::Step::Load || !t.existe || t.previo
            || futuro.isResultReadyAt(t.indice);
    };
    const auto conMensaje = [&](int k) {
        const PaginaTrabajo& t = pagina[size_t(k)];
        if (plan.steps[size_t(k)] != PagePlan::Step::Load)
            return false;
        if (!t.existe)
            return true;
        const auto r = t.previo ? t.previo->resultado : futuro.resultAt(t.indice).resultado;
        return cThumbnailGenerator::isReported(r);
    };

    QFutureWatcher<cThumbnailGenerator::Output> vigilante;
    QEventLoop espera;
    QObject::connect(&vigilante, &QFutureWatcherBase::resultReadyAt, &espera, &QEventLoop::quit);
    QObject::connect(&vigilante, &QFutureWatcherBase::finished, &espera, &QEventLoop::quit);
    if (!trabajos.isEmpty())
        vigilante.setFuture(futuro);

    int siguiente = 0; // every button before it is done
    while (siguiente < n) {
        for (int k = siguiente; k < n; ++k) {
            PaginaTrabajo& t = pagina[size_t(k)];
            if (t.hecho || !listo(k))
                continue;
            if (k != siguiente && conMensaje(k))
                continue;
            if (!fAplicarBoton(plan, k, t, futuro))
                return false;
            if (fSuperado(intDibujo, intGeneracionVista))
                return false;
        }
        while (siguiente < n && pagina[size_t(siguiente)].hecho)
            ++siguiente;
        if (siguiente < n && !listo(siguiente)) {
            // Paint events only: no key or click reaches the window before the page is complete.
            espera.exec(QEventLoop::ExcludeUserInputEvents);
            if (fSuperado(intDibujo, intGeneracionVista))
                return false;
        }
    }
    return true;
}

bool ViewPanel::Impl::fAplicarBoton(
    const PagePlan& plan, int k, PaginaTrabajo& t, const QFuture<cThumbnailGenerator::Output>& futuro)
{
    t.hecho = true;
    const qint64 j = plan.row(k);
    ThumbnailButton* b = cmdMini[k];
    switch (plan.steps[size_t(k)]) {
    case PagePlan::Step::Load: {
        // A caption that named the button's previous file would be wrong for this one.
        b->setText(QString());
        if (!t.existe) {
            const int intGeneracionVista = intGeneracion, intDibujo = intDibujos;
            host.fAvisoIncidencias();
            if (fSuperado(intDibujo, intGeneracionVista))
                return false;
            b->setPicture(imgErrorLista);
            b->setText(kNoExiste);
        } else {
            const cThumbnailGenerator::Output salida = t.previo ? *t.previo : futuro.resultAt(t.indice);
            if (cThumbnailGenerator::isReported(salida.resultado)) {
                const int intGeneracionVista = intGeneracion, intDibujo = intDibujos;
                platform.fMsgBox(kErrorMiniatura + contexto.cell(j, Cell::Path), MsgIcon::Exclamation);
                if (fSuperado(intDibujo, intGeneracionVista))
                    return false;
            }
            if (salida.resultado == cThumbnailGenerator::Outcome::Ok && !salida.imagen.isNull()) {
                b->setPicture(QPixmap::fromImage(salida.imagen));
            } else {
                b->setPicture(imgVacio);
                b->setText(kNoDisponible);
            }
        }
        b->setToolTip(contexto.cell(j, Cell::Path) + QStringLiteral(" (") + contexto.cell(j, Cell::Date)
            + QStringLiteral(") - ") + contexto.cell(j, Cell::Size));
        b->show();
        b->tag = j;
        break;
    }
    case PagePlan::Step::Clear:
        b->hide();
        b->setPicture(QPixmap());
        b->setToolTip(QString());
        b->tag = -1;
        break;
    case PagePlan::Step::Keep:
        b->show();
        break;
    }
    if (j <= contexto.lastRow()) {
        fColorear(b, j);
        if (fEsVideo(contexto.cell(j, Cell::Name)) && b->text().isEmpty())
            b->setText(kVideo);
    }
    if (bolBotonesAlInstante)
        b->repaint();
    else
        b->update();
    return true;
}

void ViewPanel::Impl::fPulsarMiniatura(ThumbnailButton* b, Qt::MouseButton boton, Qt::KeyboardModifiers mods)
{
    if (boton == Qt::RightButton) {
        host.fPulsarMiniaturas(false);
        frmRecuadro->show();
    } else if (host.bolControlPulsado()) {
        contexto.setTicked(b->tag, !contexto.isTicked(b->tag));
    } else if (boton == Qt::LeftButton
        && (mods & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))) {
        host.fInvertirMarcas(b->tag + 1, host.intFilaActual());
    }
    host.fMostrarFila(b->tag, false, true);
}

void ViewPanel::fPaso(Step peticion)
{
    const ListContext::MoveGuard navegando(d->contexto);
    if (!navegando || d->fFilas() == 0)
        return;
    ViewerHost& host = d->host;
    ListContext& contexto = d->contexto;
    const bool miniaturas = host.fModoMiniaturas();
    switch (peticion) {
    case Step::First:
        if (contexto.currentRow() != 0)
            host.fMostrarFila(0, miniaturas, true);
        break;
    case Step::Previous:
        if (miniaturas) {
            if (d->cmdMini[0]->tag != 0)
                host.fMostrarFila(d->cmdMini[0]->tag - d->intPorPagina, true, true);
        } else if (contexto.currentRow() != 0) {
            host.fMostrarFila(contexto.currentRow() - 1, false, true);
        }
        break;
    case Step::Next:
        if (miniaturas) {
            ThumbnailButton* L = d->cmdMini.last();
            if (!L->isHidden() && L->tag != d->fFilas() - 1)
                host.fMostrarFila(L->tag + 1, true, true);
        } else if (contexto.currentRow() != contexto.lastRow()) {
            host.fMostrarFila(contexto.currentRow() + 1, false, true);
        }
        break;
    case Step::Last:
        if (contexto.currentRow() != contexto.lastRow())
            host.fMostrarFila(contexto.lastRow(), miniaturas, true);
        break;
    }
}

void ViewPanel::fTamanoMiniatura(int i)
{
    // The menu toggles a checkable entry before this runs: the ticks are set again on every way out,
    // so they always show the size in use (an empty list keeps the old one).
    struct Ticks {
        ~Ticks()
        {
            for (int k = 0; k < d.w.mnuOpcionesThump.size(); ++k)
                d.w.mnuOpcionesThump[k]->setChecked(k == d.intTamMini);
        }
        Impl& d;
    } ticks {*d};
    if (d->fFilas() == 0 || i < 0 || i > 2)
        return;
    d->intTamMini = i;
    d->host.fEscribirTamMini(i);
    fRedistribuir();
}

void ViewPanel::fInvalidarMiniaturas()
{
    for (ThumbnailButton* b : d->cmdMini)
        b->tag = -1;
}

void ViewPanel::fOcultarMiniaturas()
{
    for (ThumbnailButton* b : d->cmdMini)
        b->hide();
}

int ViewPanel::intTamMini() const
{
    return d->intTamMini;
}
int ViewPanel::intPorPagina() const
{
    return d->intPorPagina;
}
bool ViewPanel::bolPaginaAdelantada() const
{
    return !d->adelanto.trabajos.isEmpty() && d->adelanto.futuro.isFinished();
}

// ---- Full view -------------------------------------------------------------------------------

void ViewPanel::fVaciarPuente()
{
    d->imgPuente.clear();
}

void ViewPanel::fVaciarVista()
{
    for (ThumbnailButton* b : d->cmdMini) {
        b->hide();
        b->setPicture(QPixmap());
        b->setText(QString());
        b->setToolTip(QString());
        b->tag = -1;
    }
    d->imgFoto->setImage(QImage());
    d->strMostrada.clear();
    d->strEsperada.clear();
    d->imgPuente.clear();
    d->prefetch.clear();
    d->lngUltimaVista = -1;
}

void ViewPanel::Impl::fCargarPuente(const QString& strRuta)
{
    imgPuente.clear();
    strEsperada.clear();
    if (!QFileInfo::exists(strRuta)) {
        host.fAvisoIncidencias();
        imgPuente.setPlaceholder(strRuta, imgNoImagen);
        return;
    }
    if (fEsVideo(strRuta)) {
        imgPuente.setPlaceholder(strRuta, imgNoImagen);
        return;
    }
    const PhotoView vista = fVista();
    // Decoded ahead: shown at once.
    if (auto hecha = prefetch.take(strRuta, vista)) {
        imgPuente.adopt(strRuta, std::move(*hecha));
        ++intAdelantadas;
        return;
    }
    if (prefetch.failed(strRuta, vista)) {
        imgPuente.setPlaceholder(strRuta, imgNoImagen);
        return;
    }
    // Not decoded yet: a stand-in made ahead is shown until the decode, which goes first, is there.
    if (auto provisional = prefetch.takeStandIn(strRuta)) {
        imgPuente.adopt(strRuta, std::move(*provisional));
        prefetch.setCurrent(strRuta, vista);
        return;
    }
    // A step decodes nothing here: the photo before stays on screen, and the threads bring this
    // one's stand-in, then its decode. The status keeps the row's details, and keys are obeyed
    // meanwhile.
    if (lngUltimaVista >= 0 && std::abs(contexto.currentRow() - lngUltimaVista) == 1) {
        strEsperada = strRuta;
        prefetch.setCurrent(strRuta, vista);
        return;
    }
    // A jump: its embedded thumbnail stands in until the decode, which goes first, is there.
    if (PhotoDecode provisional = decodeStandIn(strRuta); !provisional.image.isNull()) {
        imgPuente.adopt(strRuta, std::move(provisional));
        prefetch.setCurrent(strRuta, vista);
        return;
    }
    // Nothing to stand in: the decode under way is waited for, or the file decoded here, with the
    // threads held back meanwhile. That takes a while: the status says so, painted over the photo
    // still on screen (keys wait in the queue).
    host.fMensajeInfo(kProcesando);
    bolProcesando = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (prefetch.pending(strRuta, vista)) {
        if (auto hecha = prefetch.wait(strRuta, vista)) {
            imgPuente.adopt(strRuta, std::move(*hecha));
            ++intAdelantadas;
            return;
        }
    }
    const PhotoPrefetch::Pause pausa(prefetch);
    if (!imgPuente.load(strRuta, intZoom, vista.frame))
        imgPuente.setPlaceholder(strRuta, imgNoImagen);
    else
        prefetch.store(strRuta, vista, imgPuente.decode());
}

// The photos next in the direction of travel are decoded while this one is looked at; the one
// behind stays cached for a turn back. After a jump there is no direction yet: one photo on each side
// first, then the second one forwards.
void ViewPanel::Impl::fVecinos(const QString& strRuta)
{
    const qint64 r = contexto.currentRow();
    const bool bolSalto = lngUltimaVista < 0 || std::abs(r - lngUltimaVista) != 1;
    const int intPaso = !bolSalto && r < lngUltimaVista ? -1 : 1;
    lngUltimaVista = r;
    const PhotoView vista = fVista();
    // A photo shown here is in the cache already, or on its way there with priority.
    prefetch.setCurrent(imgPuente.isPlaceholder() ? QString() : strRuta, vista);
    const auto foto = [&](qint64 f, QStringList& lista) {
        if (f < 0 || f > contexto.lastRow())
            return;
        const QString ruta = contexto.cell(f, Cell::Path);
        if (!fEsVideo(ruta))
            lista << ruta;
    };
    QStringList delante, detras, provisionales, pasadas;
    foto(r + intPaso, delante);
    if (bolSalto)
        foto(r - intPaso, delante);
    foto(r + 2 * intPaso, delante);
    if (!bolSalto)
        foto(r - intPaso, detras);
    // Stand-ins reach further: at a key-repeat pace the steps outrun the decodes, and a stand-in is
    // made for the photo the user will be on when it is ready. Those passed are small: kept, a turn
    // back shows them at once.
    for (int k = 1; k <= kProvisionales; ++k) {
        foto(r + k * intPaso, provisionales);
        foto(r - k * intPaso, pasadas);
    }
    if (bolSalto)
        foto(r - intPaso, provisionales);
    prefetch.setAhead(delante, detras, vista, provisionales, pasadas);
}

// A decode of the photo on screen came in: it replaces the stand-in, or the photo before that a step
// left on screen; a stand-in comes in for the photo a step waits for.
void ViewPanel::Impl::fDecodificada(const QString& strRuta)
{
    if (host.fModoMiniaturas() || fFilas() == 0
        || contexto.cell(contexto.currentRow(), Cell::Path) != strRuta)
        return;
    const bool bolEsperando = imgPuente.empty() && strEsperada == strRuta;
    if (!bolEsperando && (!imgPuente.isStandIn() || imgPuente.path() != strRuta))
        return;
    const PhotoView vista = fVista();
    if (auto hecha = prefetch.take(strRuta, vista)) {
        imgPuente.adopt(strRuta, std::move(*hecha));
        if (bolEsperando)
            ++intAdelantadas;
    } else if (prefetch.failed(strRuta, vista)) {
        imgPuente.setPlaceholder(strRuta, imgNoImagen);
    } else if (auto provisional = bolEsperando ? prefetch.takeStandIn(strRuta) : std::nullopt) {
        imgPuente.adopt(strRuta, std::move(*provisional));
    } else if (prefetch.pending(strRuta, vista)) {
        return; // asked again for the display as it is now: that decode brings it
    } else {
        // No room for it in the decode budget beside the others: decoded here, alone.
        const PhotoPrefetch::Pause pausa(prefetch);
        if (!imgPuente.load(strRuta, intZoom, vista.frame))
            imgPuente.setPlaceholder(strRuta, imgNoImagen);
    }
    strEsperada.clear();
    fMostrarPuente();
}

// A picture decoded at a reduced scale is decoded once more, at the largest scale allowed, when the
// display needs more pixels than it has.
void ViewPanel::Impl::fCompletarResolucion()
{
    // A stand-in waits for its decode, asked for the display as it is now.
    if (imgPuente.isStandIn()) {
        prefetch.setCurrent(imgPuente.path(), fVista());
        return;
    }
    // The photo on screen before any neighbour: no decode ahead starts while it is decoded again.
    const PhotoPrefetch::Pause pausa(prefetch);
    if (imgPuente.upgradeFor(fPixelesRect(rFoto).size()))
        imgFoto->setImage(imgPuente.image());
}

void ViewPanel::Impl::fPintarFoto()
{
    if (fFilas() == 0)
        return;
    EnCurso enCurso(*this);
    // The photo on screen stays there until the next one replaces it, and no events run before that:
    // the next key waits in the queue, and no frame between the two is painted. "Procesando..." shows
    // only when the photo has to be decoded first.
    const int intDibujo = ++intDibujos, intGeneracionVista = intGeneracion;
    bolProcesando = false;
    if (!cmdMini[0]->isHidden())
        for (int k = 0; k < intPorPagina && k < cmdMini.size(); ++k)
            cmdMini[k]->hide();
    const QString ruta = contexto.cell(contexto.currentRow(), Cell::Path);
    if (imgPuente.empty()) {
        fCargarPuente(ruta); // may warn of a stale list
        if (fSuperado(intDibujo, intGeneracionVista))
            return;
    }
    if (!imgPuente.empty())
        fMostrarPuente();
    fVecinos(ruta);
    if (std::exchange(bolProcesando, false))
        host.fMensajeInfo(QString());
}

void ViewPanel::Impl::fMostrarPuente()
{
    // A placeholder is first shown at its natural size; the zoom itself stays.
    const int intGuardado = intZoom;
    if (imgPuente.isPlaceholder())
        intZoom = 100;
    imgFoto->setImage(imgPuente.image(), imgPuente.shown());
    strMostrada = imgPuente.path();
    fEncajarImagen();
    imgFoto->show();
    intZoom = intGuardado;
}

void ViewPanel::Impl::fEncajarImagen()
{
    const int anchoN = twips::fromPixels(imgPuente.naturalSize().width()),
              altoN = twips::fromPixels(imgPuente.naturalSize().height());
    rFoto = fitPicture(intZoom, rRecuadro.width, rRecuadro.height, anchoN, altoN);
    fCompletarResolucion();
    fColocar(imgFoto, rFoto);
    if (intZoom != 0 && overflows(rFoto))
        imgFoto->setCursor(cursorMover);
    else
        imgFoto->unsetCursor();
}

void ViewPanel::fAplicarModo()
{
    if (d->host.fModoMiniaturas()) {
        d->frmRecuadro->hide();
        d->imgFoto->hide();
        if (d->fFilas() > 0)
            d->host.fMostrarFila(d->contexto.currentRow(), true, true);
    } else {
        d->imgFoto->setImage(QImage());
        d->strMostrada.clear();
        d->imgFoto->show();
        if (d->fFilas() > 0)
            d->host.fMostrarFila(d->contexto.currentRow(), false, true);
        d->frmRecuadro->show();
    }
}

void ViewPanel::fZoom(double dblValor)
{
    d->intZoom = roundZoom(dblValor);
    if (!d->host.fModoMiniaturas()) {
        d->imgFoto->hide();
        QCoreApplication::processEvents();
        d->fEncajarImagen();
        d->imgFoto->show();
    }
    d->host.fFocoLista();
}

int ViewPanel::intZoom() const
{
    return d->intZoom;
}
int ViewPanel::intDecodificaciones() const
{
    return d->imgPuente.decodes();
}
int ViewPanel::intDecodificacionesCompletas() const
{
    return d->imgPuente.largestDecodes();
}
int ViewPanel::intVistasAdelantadas() const
{
    return d->intAdelantadas;
}
int ViewPanel::intDecodificacionesAdelante() const
{
    return d->prefetch.finished();
}
int ViewPanel::intDecodificacionesEnVentana() const
{
    return d->imgPuente.ownDecodes();
}
int ViewPanel::intProvisionalesAdelante() const
{
    return d->prefetch.standInsFinished();
}
bool ViewPanel::bolProvisional() const
{
    return d->imgPuente.isStandIn();
}
bool ViewPanel::bolEsperandoFoto() const
{
    return d->imgPuente.empty() && !d->strEsperada.isEmpty();
}
QString ViewPanel::strFotoMostrada() const
{
    return d->strMostrada;
}

bool ViewPanel::layoutPending() const
{
    return d->Timer1.isActive() || d->bolDistribucionPendiente;
}

void ViewPanel::Impl::fPulsarFoto(QMouseEvent* e)
{
    if (rFoto.width > rRecuadro.width || rFoto.height > rRecuadro.height) {
        dblArrastreX = twips::fromPixels(1) * e->position().x();
        dblArrastreY = twips::fromPixels(1) * e->position().y();
        bolArrastrando = true;
    }
}

void ViewPanel::Impl::fMoverFoto(QMouseEvent* e)
{
    if (!bolArrastrando)
        return;
    const Position p
        = dragStep(rFoto, rRecuadro.width, rRecuadro.height, twips::fromPixels(1) * e->position().x(),
            twips::fromPixels(1) * e->position().y(), dblArrastreX, dblArrastreY);
    if (p.left == rFoto.left && p.top == rFoto.top)
        return;
    rFoto.left = p.left;
    rFoto.top = p.top;
    fColocar(imgFoto, rFoto);
}

void ViewPanel::Impl::fSoltarFoto(QMouseEvent* e)
{
    bolArrastrando = false;
    if (e->button() == Qt::RightButton && w.mnuFoto)
        w.mnuFoto->popup(e->globalPosition().toPoint());
}

} // namespace lumetra
