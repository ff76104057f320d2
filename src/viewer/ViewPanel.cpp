#include "ViewPanel.h"

#include "Distribucion.h"
#include "ImageLimits.h"
#include "MediaKinds.h"
#include "PagePlan.h"
#include "PhotoDocument.h"
#include "PhotoFrame.h"
#include "PhotoImage.h"
#include "Platform.h"
#include "Rejilla.h"
#include "cThumbnailGenerator.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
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
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <utility>

static void fIniciarRecursos()
{
    Q_INIT_RESOURCE(lumetra);
}

namespace lumetra {

namespace {

using namespace distribucion;

const QString kProcesando = QStringLiteral("Procesando...");
const QString kNoExiste = QStringLiteral("(No existe)");
const QString kNoDisponible = QStringLiteral("(No disponible)");
const QString kVideo = QStringLiteral("v  i  d  e  o");

// The splitter cmdAncho. Pressing it starts the drag (a line follows the pointer); releasing drops
// it on whatever control lies under the pointer.
class PanelDivisor : public QPushButton {
public:
    explicit PanelDivisor(QWidget* parent)
        : QPushButton(parent)
        , m_linea(new QRubberBand(QRubberBand::Line, parent))
    {
        setObjectName(QStringLiteral("cmdAncho"));
        setCursor(Qt::SizeHorCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    std::function<void(QPoint)> alSoltar; // the drop point in the window's coordinates

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_arrastrando = true;
        fMoverLinea(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override { fMoverLinea(e); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_arrastrando)
            return;
        m_arrastrando = false;
        m_linea->hide();
        if (alSoltar)
            alSoltar(mapTo(parentWidget(), e->position().toPoint()));
    }

private:
    void fMoverLinea(QMouseEvent* e)
    {
        if (!m_arrastrando)
            return;
        const QPoint p = mapTo(parentWidget(), e->position().toPoint());
        m_linea->setGeometry(p.x() - width() / 2, 0, std::max(2, width()), parentWidget()->height());
        m_linea->show();
    }
    QRubberBand* m_linea; // a sibling, owned by the window
    bool m_arrastrando = false;
};

// Pixel geometry of a twip rectangle: both edges converted, so neighbours meet without gaps.
QRect fPixelesRect(const Rect& r)
{
    const int x = fPixeles(r.left), y = fPixeles(r.top);
    return QRect(
        x, y, std::max(0, fPixeles(r.left + r.width) - x), std::max(0, fPixeles(r.top + r.height) - y));
}

} // namespace

struct ViewPanel::Impl {
    Impl(ViewerHost& h, Platform& p, cThumbnailGenerator& g, const ViewWidgets& vw)
        : host(h)
        , platform(p)
        , generador(g)
        , w(vw)
    {
    }

    ViewerHost& host;
    Platform& platform;
    cThumbnailGenerator& generador;
    ViewWidgets w;

    QLabel* lblFondo = nullptr;
    PhotoFrame* frmRecuadro = nullptr;
    PhotoImage* imgFoto = nullptr;
    PanelDivisor* cmdAncho = nullptr;
    QVector<RejillaBoton*> cmdMini;
    QPointer<QWidget> ventanaViva;
    QTimer Timer1;
    QThreadPool pool;

    // Twip geometry of the placed controls; imgFoto's is relative to frmRecuadro.
    Rect rLista, rFondo, rRecuadro, rFoto;

    int intAncho = ANCHO_INICIAL;
    int intTamMini = 0;
    int intPorPagina = 1;
    Rejilla rejilla;
    bool bolMinimizada = false;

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
    double dblArrastreX = 0, dblArrastreY = 0;
    bool bolArrastrando = false;

    QPixmap imgErrorLista, imgVacio;
    QImage imgNoImagen;
    QCursor cursorMover;

    int fAnchoVentana() const { return fTwips(w.ventana->width()); }
    int fAltoVentana() const { return fTwips(w.ventana->height()); }
    qint64 fFilas() const { return host.lngUltimaFila() + 1; }

    static void fColocar(QWidget* control, const Rect& r)
    {
        if (control)
            control->setGeometry(fPixelesRect(r));
    }

    void fDistribuir();
    void fCrearMiniaturas();
    void fAlturas();
    void fSoltarDivisor(QPoint pVentana, ViewPanel& panel);

    void fPintarMiniaturas(bool bolReconstruir);
    struct PaginaTrabajo {
        bool existe = false;
        int indice = -1; // into the page's jobs
        bool hecho = false;
    };
    bool fAplicarPagina(const PagePlan& plan, std::vector<PaginaTrabajo>& pagina,
        const QList<cThumbnailGenerator::Job>& trabajos, QFuture<cThumbnailGenerator::Output>& futuro,
        int intDibujo, int intGeneracionVista);
    bool fAplicarBoton(const PagePlan& plan, int k, PaginaTrabajo& t,
        const QList<cThumbnailGenerator::Job>& trabajos, const QFuture<cThumbnailGenerator::Output>& futuro);
    void fPulsarMiniatura(RejillaBoton* b, Qt::MouseButton boton, Qt::KeyboardModifiers mods);
    void fColorear(RejillaBoton* b, qint64 j);

    void fPintarFoto();
    void fCargarPuente(const QString& strRuta);
    void fCompletarResolucion();
    void fEncajarImagen();
    void fPulsarFoto(QMouseEvent* e);
    void fMoverFoto(QMouseEvent* e);
    void fSoltarFoto(QMouseEvent* e);
};

ViewPanel::ViewPanel(ViewerHost& host, Platform& platform, cThumbnailGenerator& generador,
    const ViewWidgets& w, QObject* parent)
    : QObject(parent)
    , d(new Impl(host, platform, generador, w))
{
    fIniciarRecursos();
    // Normally set once at the program's start; a window made without it (tests) gets the same limit.
    applyImageLimits();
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
    d->frmRecuadro->alSoltar = [this](QMouseEvent* e) {
        if (e->button() == Qt::RightButton && d->w.mnuFoto)
            d->w.mnuFoto->popup(e->globalPosition().toPoint());
    };
    d->imgFoto = new PhotoImage(d->frmRecuadro);
    d->imgFoto->hide();
    d->imgFoto->alPulsar = [this](QMouseEvent* e) { d->fPulsarFoto(e); };
    d->imgFoto->alMover = [this](QMouseEvent* e) { d->fMoverFoto(e); };
    d->imgFoto->alSoltar = [this](QMouseEvent* e) { d->fSoltarFoto(e); };

    d->cmdAncho = new PanelDivisor(v);
    d->cmdAncho->alSoltar = [this](QPoint p) { d->fSoltarDivisor(p, *this); };

    // Element 0 of the button array exists from the start; the layout makes the rest.
    auto* b0 = new RejillaBoton(v);
    b0->hide();
    b0->alPulsar = [this](RejillaBoton* b, Qt::MouseButton m, Qt::KeyboardModifiers k) {
        d->fPulsarMiniatura(b, m, k);
    };
    d->cmdMini.push_back(b0);
    d->ventanaViva = v;

    d->Timer1.setSingleShot(true);
    d->Timer1.setInterval(1);
    connect(&d->Timer1, &QTimer::timeout, this, [this] {
        if (d->intEnCurso > 0) {
            d->bolDistribucionPendiente = true;
            return;
        }
        fDistribuir();
        if (d->fFilas() > 0)
            d->host.fMostrarFila(d->host.lngActual(), true, false);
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

    // The placement that does not change at run time.
    if (d->w.toolBar && d->w.toolBar->parentWidget() == d->w.ventana)
        Impl::fColocar(d->w.toolBar, {0, 0, d->fAnchoVentana(), ALTO_BARRA});
    Impl::fColocar(d->w.txtInfo1, {INFO1_IZQUIERDA, INFO1_ARRIBA, INFO1_ANCHO, INFO1_ALTO});
    Impl::fColocar(
        d->w.txtInfo2, {INFO2_IZQUIERDA, INFO2_ARRIBA, fTwips(d->platform.fAnchoPantalla()), INFO2_ALTO});
    Impl::fColocar(d->w.txtInfo3, {d->fAnchoVentana() - INFO3_ANCHO, INFO3_ARRIBA, INFO3_ANCHO, INFO3_ALTO});
    d->rLista = {0, ALTO_BARRA, d->intAncho, 0};
    d->rFondo = {d->intAncho, ALTO_BARRA, 0, 0};
    d->fAlturas();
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

    rLista.width = intAncho;
    fColocar(w.lstFotos, rLista);

    rFondo.left = intAncho;
    rFondo.width = std::max(0, anchoS - intAncho);
    fColocar(lblFondo, rFondo);

    // Far taller than the window, so only a plain vertical bar shows.
    fColocar(cmdAncho, {rFondo.left - SOLAPE_DIVISOR, rFondo.top - altoS, ANCHO_DIVISOR, 3 * altoS});
    cmdAncho->raise();
    cmdAncho->show();

    if (w.toolBar) {
        if (w.toolBar->parentWidget() == w.ventana)
            fColocar(w.toolBar, {0, 0, anchoS, ALTO_BARRA});
        w.toolBar->setFocus();
    }
    for (QLineEdit* t : {w.txtInfo1, w.txtInfo2, w.txtInfo3})
        if (t)
            t->raise();
    if (w.txtInfo3)
        fColocar(w.txtInfo3, {anchoS - INFO3_ANCHO, INFO3_ARRIBA, INFO3_ANCHO, INFO3_ALTO});

    rRecuadro = {rFondo.left + MARGEN_PANEL, rFondo.top + MARGEN_PANEL,
        std::max(0, rFondo.width - 2 * MARGEN_PANEL), std::max(0, rFondo.height - 2 * MARGEN_PANEL)};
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

    rejilla = fCalcularRejilla(rFondo.width, rFondo.height, intTamMini);
    generador.DesiredWidth = rejilla.pixelesMiniatura;
    generador.DesiredHeight = rejilla.pixelesMiniatura;
    intPorPagina = rejilla.intPorPagina;

    cmdMini[0]->lngTag = -1;
    fColocar(cmdMini[0], fPosicionBoton(rejilla, 0, rFondo.left, rFondo.top));
    for (int k = 1; k < intPorPagina; ++k) {
        auto* b = new RejillaBoton(w.ventana);
        b->hide();
        b->alPulsar = cmdMini[0]->alPulsar;
        fColocar(b, fPosicionBoton(rejilla, k, rFondo.left, rFondo.top));
        b->raise();
        cmdMini.push_back(b);
    }
}

void ViewPanel::fRedistribuir()
{
    fDistribuir();
    if (d->fFilas() > 0)
        d->host.fMostrarFila(d->host.lngActual(), true, true);
}

void ViewPanel::fFijarAncho(int intPosicion)
{
    d->intAncho = fLimitarAncho(intPosicion, d->fAnchoVentana(), d->intTamMini);
    d->host.fEscribirIni(QStringLiteral("ANCHO"), QString::number(d->intAncho));
    fRedistribuir();
}

void ViewPanel::Impl::fSoltarDivisor(QPoint pVentana, ViewPanel& panel)
{
    // Hidden controls and the splitter itself receive no drop.
    QWidget* bajo = w.ventana->childAt(pVentana);
    for (QWidget* c = bajo; c && c != w.ventana; c = c->parentWidget()) {
        const int X = fTwips(c->mapFrom(w.ventana, pVentana).x());
        if (c == w.lstFotos)
            return panel.fFijarAncho(rLista.left + X);
        if (c == lblFondo)
            return panel.fFijarAncho(rFondo.left + X);
        if (c == frmRecuadro)
            return panel.fFijarAncho(rRecuadro.left + X);
        if (c == imgFoto)
            return panel.fFijarAncho(rFoto.left + X + rRecuadro.left);
        if (auto* b = dynamic_cast<RejillaBoton*>(c))
            return panel.fFijarAncho(fTwips(b->x()) + X);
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

int ViewPanel::intAncho() const
{
    return d->intAncho;
}

// ---- Thumbnail grid --------------------------------------------------------------------------

void ViewPanel::fPintarVista(bool bolReconstruir)
{
    if (d->host.fModoMiniaturas())
        d->fPintarMiniaturas(bolReconstruir);
    else
        d->fPintarFoto();
}

void ViewPanel::Impl::fColorear(RejillaBoton* b, qint64 j)
{
    const bool marcada = host.fMarcada(j + 1);
    const bool actual = j == host.lngActual();
    const QPalette& pal = b->palette();
    if (actual && marcada)
        b->fondo = pal.color(QPalette::Active, QPalette::Highlight);
    else if (marcada)
        b->fondo = QColor(0x7A, 0x96, 0xDF); // inactive title bar
    else if (actual)
        b->fondo = QColor(0xFF, 0xFF, 0x00);
    else
        b->fondo = pal.color(QPalette::Active, QPalette::Base);
}

void ViewPanel::Impl::fPintarMiniaturas(bool bolReconstruir)
{
    EnCurso enCurso(*this);
    const int intDibujo = ++intDibujos, intGeneracionVista = intGeneracion;
    host.fMensajeInfo(kProcesando);
    QCoreApplication::processEvents();
    if (fSuperado(intDibujo, intGeneracionVista))
        return;
    cmdMini[0]->show();

    if (bolReconstruir) {
        for (RejillaBoton* b : cmdMini) {
            b->hide();
            b->setText(QString());
        }
        QCoreApplication::processEvents();
        if (fSuperado(intDibujo, intGeneracionVista))
            return;
    }

    std::vector<qint64> tags;
    tags.reserve(size_t(cmdMini.size()));
    for (RejillaBoton* b : cmdMini)
        tags.push_back(b->lngTag);
    const PagePlan plan = planPage(host.lngActual(), intPorPagina, fFilas(), tags);

    // Files are tested in page order; each job is a value of its own, made in parallel.
    std::vector<PaginaTrabajo> pagina(plan.steps.size());
    QList<cThumbnailGenerator::Job> trabajos;
    for (int k = 0; k < int(plan.steps.size()); ++k) {
        if (plan.steps[size_t(k)] != PagePlan::Step::Load)
            continue;
        const QString ruta = host.fCelda(plan.row(k) + 1, 0);
        pagina[size_t(k)].existe = QFileInfo::exists(ruta);
        if (pagina[size_t(k)].existe) {
            pagina[size_t(k)].indice = int(trabajos.size());
            trabajos.push_back({ruta, generador.DesiredWidth, generador.DesiredHeight, generador.Options});
        }
    }
    QFuture<cThumbnailGenerator::Output> futuro;
    if (!trabajos.isEmpty())
        futuro = QtConcurrent::mapped(&pool, trabajos, &cThumbnailGenerator::make);
    if (!fAplicarPagina(plan, pagina, trabajos, futuro, intDibujo, intGeneracionVista))
        return;
    host.fMensajeInfo(QString());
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
        return plan.steps[size_t(k)] != PagePlan::Step::Load || !t.existe || futuro.isResultReadyAt(t.indice);
    };
    const auto conMensaje = [&](int k) {
        const PaginaTrabajo& t = pagina[size_t(k)];
        if (plan.steps[size_t(k)] != PagePlan::Step::Load)
            return false;
        if (!t.existe)
            return true;
        const auto r = futuro.resultAt(t.indice).resultado;
        return r == cThumbnailGenerator::Outcome::NoFolder || r == cThumbnailGenerator::Outcome::NoPicture;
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
            if (!fAplicarBoton(plan, k, t, trabajos, futuro))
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

bool ViewPanel::Impl::fAplicarBoton(const PagePlan& plan, int k, PaginaTrabajo& t,
    const QList<cThumbnailGenerator::Job>& trabajos, const QFuture<cThumbnailGenerator::Output>& futuro)
{
    t.hecho = true;
    const qint64 j = plan.row(k);
    RejillaBoton* b = cmdMini[k];
    switch (plan.steps[size_t(k)]) {
    case PagePlan::Step::Load: {
        // A caption that named the button's previous file would be wrong for this one.
        b->setText(QString());
        if (!t.existe) {
            const int intGeneracionVista = intGeneracion, intDibujo = intDibujos;
            host.fAvisoIncidencias();
            if (fSuperado(intDibujo, intGeneracionVista))
                return false;
            b->fPonerImagen(imgErrorLista);
            b->setText(kNoExiste);
        } else {
            const auto& trabajo = trabajos[t.indice];
            const cThumbnailGenerator::Output salida = futuro.resultAt(t.indice);
            const int intGeneracionVista = intGeneracion, intDibujo = intDibujos;
            generador.report(trabajo, salida.resultado);
            if (fSuperado(intDibujo, intGeneracionVista))
                return false;
            if (salida.resultado == cThumbnailGenerator::Outcome::Ok && !salida.imagen.isNull()) {
                b->fPonerImagen(QPixmap::fromImage(salida.imagen));
            } else {
                b->fPonerImagen(imgVacio);
                b->setText(kNoDisponible);
            }
        }
        b->setToolTip(host.fCelda(j + 1, 0) + QStringLiteral(" (") + host.fCelda(j + 1, 2)
            + QStringLiteral(") - ") + host.fCelda(j + 1, 3));
        b->show();
        b->lngTag = j;
        break;
    }
    case PagePlan::Step::Clear:
        b->hide();
        b->fPonerImagen(QPixmap());
        b->setToolTip(QString());
        b->lngTag = -1;
        break;
    case PagePlan::Step::Keep:
        b->show();
        break;
    }
    if (j <= host.lngUltimaFila()) {
        fColorear(b, j);
        if (fEsVideo(host.fCelda(j + 1, 1)) && b->text().isEmpty())
            b->setText(kVideo);
    }
    b->repaint();
    return true;
}

void ViewPanel::Impl::fPulsarMiniatura(RejillaBoton* b, Qt::MouseButton boton, Qt::KeyboardModifiers mods)
{
    if (boton == Qt::RightButton) {
        host.fPulsarMiniaturas(false);
        frmRecuadro->show();
    } else if (host.bolControlPulsado()) {
        host.fMarcar(b->lngTag + 1, !host.fMarcada(b->lngTag + 1));
    } else if (boton == Qt::LeftButton
        && (mods & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))) {
        host.fInvertirMarcas(b->lngTag + 1, host.intFilaActual());
    }
    host.fMostrarFila(b->lngTag, false, true);
}

void ViewPanel::fPaso(int intPeticion)
{
    bool& bolNavegando = d->host.bolNavegando();
    if (bolNavegando || d->fFilas() == 0)
        return;
    bolNavegando = true;
    ViewerHost& host = d->host;
    const bool miniaturas = host.fModoMiniaturas();
    switch (intPeticion) {
    case 1:
        if (host.lngActual() != 0)
            host.fMostrarFila(0, miniaturas, true);
        break;
    case 2:
        if (miniaturas) {
            if (d->cmdMini[0]->lngTag != 0)
                host.fMostrarFila(d->cmdMini[0]->lngTag - d->intPorPagina, true, true);
        } else if (host.lngActual() != 0) {
            host.fMostrarFila(host.lngActual() - 1, false, true);
        }
        break;
    case 3:
        if (miniaturas) {
            RejillaBoton* L = d->cmdMini.last();
            if (!L->isHidden() && L->lngTag != d->fFilas() - 1)
                host.fMostrarFila(L->lngTag + 1, true, true);
        } else if (host.lngActual() != host.lngUltimaFila()) {
            host.fMostrarFila(host.lngActual() + 1, false, true);
        }
        break;
    case 4:
        if (host.lngActual() != host.lngUltimaFila())
            host.fMostrarFila(host.lngUltimaFila(), miniaturas, true);
        break;
    default:
        break;
    }
    host.bolNavegando() = false;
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
    d->host.fEscribirIni(QStringLiteral("TAM_MINI"), QString::number(i));
    fRedistribuir();
}

void ViewPanel::fInvalidarMiniaturas()
{
    for (RejillaBoton* b : d->cmdMini)
        b->lngTag = -1;
}

void ViewPanel::fOcultarMiniaturas()
{
    for (RejillaBoton* b : d->cmdMini)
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

// ---- Full view -------------------------------------------------------------------------------

void ViewPanel::fVaciarPuente()
{
    d->imgPuente.clear();
}

void ViewPanel::fVaciarVista()
{
    for (RejillaBoton* b : d->cmdMini) {
        b->hide();
        b->fPonerImagen(QPixmap());
        b->setText(QString());
        b->setToolTip(QString());
        b->lngTag = -1;
    }
    d->imgFoto->fPonerImagen(QImage());
    d->imgPuente.clear();
}

void ViewPanel::Impl::fCargarPuente(const QString& strRuta)
{
    imgPuente.clear();
    if (!QFileInfo::exists(strRuta)) {
        host.fAvisoIncidencias();
        imgPuente.setPlaceholder(strRuta, imgNoImagen);
        return;
    }
    if (fEsVideo(strRuta) || !imgPuente.load(strRuta, intZoom, fPixelesRect(rRecuadro).size()))
        imgPuente.setPlaceholder(strRuta, imgNoImagen);
}

// A picture decoded at a reduced scale is decoded once more, at the largest scale allowed, when the
// display needs more pixels than it has.
void ViewPanel::Impl::fCompletarResolucion()
{
    if (imgPuente.upgradeFor(fPixelesRect(rFoto).size()))
        imgFoto->fPonerImagen(imgPuente.image());
}

void ViewPanel::Impl::fPintarFoto()
{
    if (fFilas() == 0)
        return;
    EnCurso enCurso(*this);
    const int intDibujo = ++intDibujos, intGeneracionVista = intGeneracion;
    host.fMensajeInfo(kProcesando);
    QCoreApplication::processEvents();
    if (fSuperado(intDibujo, intGeneracionVista))
        return;
    imgFoto->hide();
    imgFoto->fPonerImagen(QImage());
    if (!cmdMini[0]->isHidden())
        for (int k = 0; k < intPorPagina && k < cmdMini.size(); ++k)
            cmdMini[k]->hide();
    QCoreApplication::processEvents();
    if (fSuperado(intDibujo, intGeneracionVista))
        return;
    const QString ruta = host.fCelda(host.lngActual() + 1, 0);

    if (imgPuente.empty()) {
        fCargarPuente(ruta); // may warn of a stale list
        if (fSuperado(intDibujo, intGeneracionVista))
            return;
    }

    // A placeholder is first shown at its natural size; the zoom itself stays.
    const int intGuardado = intZoom;
    if (imgPuente.isPlaceholder())
        intZoom = 100;
    imgFoto->fPonerImagen(imgPuente.image());
    fEncajarImagen();
    imgFoto->show();
    intZoom = intGuardado;
    host.fMensajeInfo(QString());
}

void ViewPanel::Impl::fEncajarImagen()
{
    const int anchoN = fTwips(imgPuente.naturalSize().width()),
              altoN = fTwips(imgPuente.naturalSize().height());
    rFoto = fEncajar(intZoom, rRecuadro.width, rRecuadro.height, anchoN, altoN);
    fCompletarResolucion();
    fColocar(imgFoto, rFoto);
    if (intZoom != 0 && fDesborda(rFoto))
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
            d->host.fMostrarFila(d->host.lngActual(), true, true);
    } else {
        d->imgFoto->fPonerImagen(QImage());
        d->imgFoto->show();
        if (d->fFilas() > 0)
            d->host.fMostrarFila(d->host.lngActual(), false, true);
        d->frmRecuadro->show();
    }
}

void ViewPanel::fZoom(double dblValor)
{
    d->intZoom = fRedondearZoom(dblValor);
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

void ViewPanel::Impl::fPulsarFoto(QMouseEvent* e)
{
    if (rFoto.width > rRecuadro.width || rFoto.height > rRecuadro.height) {
        dblArrastreX = fTwips(1) * e->position().x();
        dblArrastreY = fTwips(1) * e->position().y();
        bolArrastrando = true;
    }
}

void ViewPanel::Impl::fMoverFoto(QMouseEvent* e)
{
    if (!bolArrastrando)
        return;
    const Posicion p = fArrastrar(rFoto, rRecuadro.width, rRecuadro.height, fTwips(1) * e->position().x(),
        fTwips(1) * e->position().y(), dblArrastreX, dblArrastreY);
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
