// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/frmMain.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/ErrorText.h"
#include "catalogue/ExchangeFolder.h"
#include "catalogue/FileTotals.h"
#include "catalogue/IniFile.h"
#include "catalogue/MediaKinds.h"
#include "catalogue/RootChoice.h"
#include "catalogue/clsFile.h"
#include "catalogue/mdlMain.h"
#include "exif/mdlExif.h"
#include "imaging/cThumbnailGenerator.h"
#include "platform/Platform.h"
#include "viewer/BusyState.h"
#include "viewer/CatalogueView.h"
#include "viewer/DragOut.h"
#include "viewer/FullScreenMode.h"
#include "viewer/InfoPanel.h"
#include "viewer/ListContext.h"
#include "viewer/MainMenu.h"
#include "viewer/Twips.h"
#include "viewer/ViewPanel.h"
#include "viewer/WindowPlacement.h"
#include "viewer/frmBusqueda.h"
#include "viewer/frmExif.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>
#include <optional>
#include <utility>

namespace lumetra {

namespace {
// The window's inner area when it first opens.
constexpr int kAnchoInicial = 11880;
constexpr int kAltoInicial = 8190;
constexpr const char* kMsgSinArchivos = "No se ha encontrado ningún archivo.";

// "JPG" or "MPG, AVI, ...": the extensions of a set, as the menu's media kind lists them.
QString fListaExtensiones(int pintIndice)
{
    return fExtensiones(pintIndice).split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QStringLiteral(", "));
}

// An empty tree says what the list shows, so that a folder of other files is not taken for a fault,
// and how to open another folder.
QString fTextoSinArchivos(int pintFotoVideo)
{
    const QString fotos = QStringLiteral("las fotos (") + fListaExtensiones(0) + QLatin1Char(')');
    const QString videos = QStringLiteral("los vídeos (") + fListaExtensiones(1) + QLatin1Char(')');
    const QString lista = pintFotoVideo == 0 ? fotos
        : pintFotoVideo == 1                 ? videos
                                             : fotos + QStringLiteral(" y ") + videos;
    return QString::fromUtf8(kMsgSinArchivos) + QStringLiteral("\r\n\r\nLumetra lista ") + lista
        + QStringLiteral(" de esta carpeta y de sus subcarpetas, salvo las que empiezan por X_ (el menú "
                         "Opciones elige fotos, vídeos o ambos).\r\n\r\nPara abrir otra carpeta, inicia "
                         "Lumetra desde el menú de aplicaciones, que te la pide, o escribe "
                         "lumetra-abrir CARPETA.");
}
} // namespace

frmMain::frmMain(
    Platform& platform, const QStringList& pArgumentos, const QString& pstrCarpetaPrograma, QWidget* parent)
    : QMainWindow(parent)
    , m_platform(platform)
    , m_argumentos(pArgumentos)
    , m_strCarpetaPrograma(pstrCarpetaPrograma)
    , m_ventana(new QWidget(this))
    , m_toolBar(new QToolBar(m_ventana))
    , m_lstFotos(new CatalogueView(m_ventana))
    , m_lista(std::make_unique<CatalogueModel>(platform.fSeparadorMiles()))
{
    setObjectName(QStringLiteral("frmMain"));
    setCentralWidget(m_ventana);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    m_btnMiniaturas = m_toolBar->addAction(QStringLiteral("ThumbNail"));
    m_btnMiniaturas->setObjectName(QStringLiteral("ThumbNail"));
    m_btnMiniaturas->setCheckable(true);
    m_btnMiniaturas->setChecked(true);
    m_lstFotos->setModel(m_lista.get());
    m_info = new InfoPanel(m_ventana, m_lstFotos);
    m_menu = std::make_unique<MainMenu>(menuBar());
    // The menu bar hides in full screen and would take its keys with it: the window holds them too.
    addAction(m_menu->mnuOpcionesActualizar);
    addAction(m_menu->mnuAyudaAyuda);
    m_ocupado = std::make_unique<BusyState>(*this, [this] { fFocoLista(); });
    m_contexto = std::make_unique<ListContext>(*m_lista, *m_ocupado);
    m_contexto->setShowRow([this](qint64 f, bool r, bool o) { fMostrarFila(f, r, o); });
    m_contexto->setSelectedRow([this] { return m_lstFotos->lngSeleccionada(); });
    // A screen narrower than that (a large scale factor on a small screen) gets the window as wide as
    // itself: wider, the information panel's right end, the notice with it, would lie off the screen.
    resize(std::min(twips::toPixels(kAnchoInicial), std::max(m_platform.fAnchoPantalla(), 1)),
        twips::toPixels(kAltoInicial) + menuBar()->sizeHint().height());
    fConectar();
    qApp->installEventFilter(this);
    m_arrastre = std::make_unique<DragOut>(this, m_lstFotos, *m_lista);
}

frmMain::~frmMain() = default;

void frmMain::fConectar()
{
    MainMenu& m = *m_menu;
    connect(
        m_lstFotos, &CatalogueView::fFilaPulsada, this, [this](qint64 f) { fMostrarFila(f, false, true); });
    connect(m_lstFotos, &CatalogueView::fMarcaCambiada, this,
        [this](qint64) { fMostrarFila(lngActual(), false, true); });
    connect(m_lstFotos, &CatalogueView::fSoltadoConShift, this,
        [this](qint64 f) { fInvertirMarcas(f + 1, m_intFilaAnterior); });
    connect(m_lstFotos, &CatalogueView::fCabeceraPulsada, this, [this](int c) {
        if (m_lista->rowTotal() > 0)
            fOrdenarLista(c, true, QString());
    });
    connect(m_btnMiniaturas, &QAction::triggered, this, [this] { m_panel->fAplicarModo(); });
    connect(m.mnuFotoMiniaturas, &QAction::triggered, this, [this] {
        fPulsarMiniaturas(true);
        m_panel->fAplicarModo();
    });
    connect(m.mnuFotoAjustar, &QAction::triggered, this, [this] { m_panel->fZoom(0); });
    for (int i = 0; i < m.mnuFotoValor.size(); ++i)
        connect(m.mnuFotoValor[i], &QAction::triggered, this,
            [this, i] { m_panel->fZoom(MainMenu::intValores[i]); });
    for (int i = 0; i < m.mnuOpcionesFotosVideos.size(); ++i)
        connect(m.mnuOpcionesFotosVideos[i], &QAction::triggered, this, [this, i] { fOpcionFotosVideos(i); });
    connect(m.mnuOpcionesFormatos, &QAction::triggered, this, [this](bool b) { fOpcionFormatos(b); });
    for (int i = 0; i < m.mnuOpcionesThump.size(); ++i)
        connect(
            m.mnuOpcionesThump[i], &QAction::triggered, this, [this, i] { m_panel->fTamanoMiniatura(i); });
    // Commands that are not built yet are shown but cannot be chosen. "Vaciar" follows the Baúl count
    // (fActualizarBaul) but has no command behind it yet.
    for (QAction* a : {m.mnuBaulAnadir, m.mnuBaulVaciar, m.mnuBaulAbrir, m.mnuAbrirCarpetaContenedora,
             m.mnuOpcionesCopiar, m.mnuOpcionesTotal, m.mnuOpcionesActualizar, m.mnuOpcionesFiltrar,
             m.mnuOpcionesQuitarFiltro, m.mnuAyudaAyuda, m.mnuAyudaAcerca})
        a->setEnabled(false);
    for (QAction* a : m.mnuSeleccion)
        a->setEnabled(false);
}

bool frmMain::fCargar()
{
    setWindowTitle(QString::fromUtf8(kTituloPrograma));
    if (!fComprobarFormatoFecha(m_platform.fFormatoFechaCorta())) {
        m_platform.fMsgBox(QString::fromUtf8(kMsgFormatoFecha), MsgIcon::Critical, MsgButtons::Ok);
        return false;
    }
    // Asked before the busy state, so the folder browser has the ordinary pointer; a cancel ends
    // the program without a word, as the launcher's does.
    const std::optional<QString> raiz = fRaizElegida();
    if (!raiz)
        return false;
    m_strRuta = *raiz;
    m_ocupado->fReiniciar();
    const ListContext::BusyGuard ocupado(*m_contexto);
    m_bolIniciando = true;
    if (!fInicializar())
        return false;
    // The window is on screen before the list loads, so the scan window of a first run opens over it.
    show();
    // While the catalogue read begun before the window goes on, the window's first events run and it
    // is drawn, empty (it takes no input while busy): the first drawing, with its fonts and styles,
    // then no longer waits for the read to end.
    if (m_adelantada)
        QCoreApplication::processEvents();
    // A mending of names a crash cut short and the recovery resolved: the catalogue is walked again.
    fCargarLista(namesRecovered(), QString());
    m_bolIniciando = false;
    return true;
}

bool frmMain::fInicializar()
{
    m_strTituloBase = windowTitle();
    if (!fCarpetaValida(m_strRuta)) {
        m_platform.fMsgBox(QString::fromUtf8(kMsgRutaNoValida), MsgIcon::Exclamation);
        return false;
    }
    m_archivos = rootFiles(m_strRuta);
    m_bolEscritura = m_archivos.treeWritable;
    // Said the first time the tree is opened; W and the other writing commands say it again when asked.
    if (m_archivos.inCache() && m_archivos.created)
        m_platform.fMsgBox(
            QString::fromUtf8(kMsgArbolSoloLectura) + QStringLiteral("\r\n\r\n") + m_archivos.folder,
            MsgIcon::Information);
    m_strRutaBaul = ExchangeFolder::defaultPath(m_platform.fCarpetaTemporal());
    m_bolControlPulsado = false;
    m_ini = std::make_unique<IniFile>(m_archivos);
    m_datos = std::make_unique<CatalogueFile>(m_archivos);

    const QRect area = m_platform.fAreaPantalla();
    const WindowState estado
        = fEstadoInicial(area, size(), fLeerEstadoVentana(*m_ini), m_platform.fPuedeSituarVentana());
    fAplicarEstado(*this, estado);
    const int intAncho = m_ini->fLeerAncho(fAnchoListaInicial(area, estado.size.width()));
    const int intTamMini = m_ini->fLeerTamMini();
    MainMenu::fMarcar(m_menu->mnuOpcionesThump, intTamMini);
    MainMenu::fMarcar(m_menu->mnuOpcionesFotosVideos, m_ini->fLeerFotoVideo());
    m_menu->mnuOpcionesFormatos->setChecked(m_ini->fLeerFormatos());

    objGenerador = std::make_unique<cThumbnailGenerator>();
    objGenerador->Options = 36;
    objGenerador->DesiredWidth = 96;
    objGenerador->DesiredHeight = 96;

    ViewWidgets w;
    w.ventana = m_ventana;
    w.toolBar = m_toolBar;
    w.lstFotos = m_lstFotos;
    w.txtInfo1 = m_info->txtInfo1();
    w.txtInfo2 = m_info->txtInfo2();
    w.txtInfo3 = m_info->txtInfo3();
    w.mnuFoto = m_menu->mnuFoto;
    w.mnuOpcionesThump = m_menu->mnuOpcionesThump;
    m_panel = std::make_unique<ViewPanel>(*this, *m_contexto, m_platform, *objGenerador, w);
    m_panel->fIniciar(intAncho, intTamMini);

    fMensajeInfo(QString());
    m_info->txtInfo2()->resize(m_platform.fAnchoPantalla(), m_info->txtInfo2()->height());

    m_menu->mnuAVance->menuAction()->setVisible(false);
    m_pantalla = std::make_unique<FullScreenMode>(
        *this, *this, *m_contexto, *m_panel, m_ini.get(), m_menu->mnuFotoRitmo);
    connect(m_menu->mnuFotoPantallaCompleta, &QAction::triggered, this,
        [this] { m_pantalla->fPantallaCompleta(); });
    connect(m_menu->mnuFotoPresentacion, &QAction::triggered, this, [this] { m_pantalla->fPresentacion(); });
    // The thumbnail page is not part of either mode: asking for it leaves them.
    connect(m_btnMiniaturas, &QAction::toggled, this, [this](bool bolPulsado) {
        if (bolPulsado && m_pantalla->bolActiva())
            m_pantalla->fSalir();
    });
    installCommands();
    return true;
}

std::optional<QString> frmMain::fRaizElegida()
{
    if (!RootChoice::mustAsk(m_argumentos, m_strCarpetaPrograma, m_strCarpetaInstalada))
        return fElegirRaiz(m_argumentos, m_strCarpetaPrograma);
    const QString strCarpeta
        = m_platform.fElegirCarpetaDesde(QString::fromUtf8(RootChoice::kTitle), RootChoice::startFolder());
    if (strCarpeta.isEmpty())
        return std::nullopt;
    // Not remembered, the next start only begins the browser at the home folder.
    (void)RootChoice::rememberFolder(strCarpeta);
    return fElegirRaiz({QStringLiteral("___") + strCarpeta}, m_strCarpetaPrograma);
}

void frmMain::fOcupado(bool bolActivar)
{
    m_ocupado->fOcupado(bolActivar);
}

int frmMain::intOcupado() const
{
    return m_ocupado->intOcupado();
}

void frmMain::fCargarLista(bool bolReconstruir, const QString& strRuta)
{
    const ListContext::BusyGuard ocupado(*m_contexto);
    QString strElegida;
    if (m_bolIniciando)
        strElegida = m_ini->fLeerSelec();
    else if (m_lista->rowTotal() > 0)
        strElegida = !strRuta.isEmpty() ? strRuta : fCelda(m_lstFotos->lngSeleccionada() + 1, Cell::Path);
    m_contexto->setCurrentRow(0);
    fMensajeInfo(QStringLiteral("Analizando..."));
    m_lista->fColumnas();
    m_panel->fOcultarMiniaturas();
    const CatalogueLoadPlan plan = m_datos->fPlanLectura(bolReconstruir);
    if (plan.bolAvisoCrear)
        m_platform.fMsgBox(QString::fromUtf8(kMsgCrearDatos), MsgIcon::Information, MsgButtons::Ok);
    if (plan.bolSinPermiso)
        m_platform.fMsgBox(QString::fromUtf8(kMsgSinPermiso), MsgIcon::Exclamation, MsgButtons::Ok);
    const Result<qint64> leidos = m_datos->fLeerDatos(
        plan,
        fExtensiones(
            MainMenu::fMarcada(m_menu->mnuOpcionesFotosVideos), m_menu->mnuOpcionesFormatos->isChecked()),
        *m_lista,
        [this](const QString& pstrRuta, const QString& pstrFile) {
            frmBusqueda::fbolShow(m_platform, this, pstrRuta, true, true, true, QString(), true, true, true,
                pstrFile, nullptr, [this] { m_bolRenombrar = true; });
        },
        std::exchange(m_adelantada, nullptr));
    if (m_lista->rowTotal() == 0) {
        m_panel->fVaciarVista();
        m_panel->fOcultarMiniaturas();
        fMensajeInfo(QString());
        // A catalogue that cannot be read is not an empty tree.
        m_platform.fMsgBox(leidos ? fTextoSinArchivos(MainMenu::fMarcada(m_menu->mnuOpcionesFotosVideos))
                                  : fTextoError(leidos.error()),
            MsgIcon::Exclamation);
    } else {
        m_intColumnaOrden = 2;
        m_bolOrdenDescendente = true;
        fOrdenarLista(2, !strElegida.isEmpty(), strElegida);
        fAvisarFormatos();
    }
    fActualizarBaul();
    m_menu->mnuOpcionesQuitarFiltro->setEnabled(false);
    // "Renombrar ..." chosen in the scan's warning: once the list is there, so that the question
    // comes over the window as it will be.
    if (std::exchange(m_bolRenombrar, false))
        mendNames();
}

void frmMain::fReordenar()
{
    m_bolOrdenDescendente = !m_bolOrdenDescendente;
    fOrdenarLista(m_intColumnaOrden, false, QString());
}

void frmMain::fOrdenarLista(int intColumna, bool bolMantener, const QString& strRuta)
{
    if (intColumna == m_intColumnaOrden) {
        m_bolOrdenDescendente = !m_bolOrdenDescendente;
    } else {
        m_intColumnaOrden = intColumna;
        m_bolOrdenDescendente = false;
    }
    m_lista->stableSort(intColumna - 1, m_bolOrdenDescendente);
    // The selection follows its row through the sort.
    const qint64 lngSeleccionada = m_lstFotos->lngSeleccionada();
    if (lngSeleccionada >= 0)
        m_lstFotos->fSeleccionar(lngSeleccionada);
    qint64 lngPosicion = 0;
    if (bolMantener && strRuta.isEmpty()) {
        lngPosicion = qMax<qint64>(lngSeleccionada, 0);
    } else if (bolMantener) {
        lngPosicion = std::max<qint64>(m_lista->findRow(strRuta), 0);
    }
    fMostrarFila(lngPosicion, true, true);
}

void frmMain::fMostrarFila(qint64 lngPosicion, bool bolReconstruir, bool bolOcupado)
{
    std::optional<ListContext::BusyGuard> ocupado;
    if (bolOcupado)
        ocupado.emplace(*m_contexto);
    m_intFilaAnterior = static_cast<int>(m_contexto->currentRow() + 1);
    m_contexto->setCurrentRow(lngPosicion);
    const quint64 lngVez = ++m_lngMostradas;
    m_panel->fVaciarPuente();
    if (bolReconstruir)
        m_panel->fInvalidarMiniaturas();
    m_panel->fPintarVista(bolReconstruir);
    // The draw lets events run; when the window is not busy (the layout after a resize) a click can
    // show another row meanwhile. That row is current and fully described now: this show must not
    // select, describe or remember its own row over it.
    if (lngVez != m_lngMostradas)
        return;
    m_lstFotos->fSeleccionar(lngPosicion);
    const QString strRuta = fCelda(lngPosicion + 1, Cell::Path);
    if (!objFichero)
        objFichero = std::make_unique<clsFile>();
    objFichero->fCargar(strRuta);
    m_info->fMostrar(InfoPanel::fTextoPosicion(lngPosicion, lngUltimaFila() + 1), strRuta,
        fCelda(lngPosicion + 1, Cell::Date), fCelda(lngPosicion + 1, Cell::Size),
        !objFichero->bolFechaCorrecta());
    // Written beside the paint, not before it: a move waits for no disk (a failed write leaves the
    // file as it was).
    m_ini->fEscribirSelecLuego(strRuta);
    m_intFilaActual = static_cast<int>(lngPosicion + 1);
}

void frmMain::fInvertirMarcas(qint64 a, qint64 b)
{
    const qint64 paso = a > b ? 1 : -1;
    for (qint64 r = b;; r += paso) {
        m_contexto->setTicked(r - 1, !m_contexto->isTicked(r - 1));
        if (r == a)
            break;
    }
    fMostrarFila(lngActual(), false, true);
}

void frmMain::fMensajeInfo(const QString& strTexto)
{
    m_info->fMensajeInfo(strTexto);
    if (!objFichero)
        objFichero = std::make_unique<clsFile>();
    objFichero->fReset();
}

void frmMain::fMostrarExif()
{
    if (m_lista->rowTotal() == 0)
        return;
    const QString strRuta = fCelda(lngActual() + 1, Cell::Path);
    const std::string informe = mdlExif::fExifReport(QFile::encodeName(strRuta).toStdString());
    frmExif::fShow(QString::fromStdString(informe), this);
}

void frmMain::fOpcionFotosVideos(int i)
{
    MainMenu::fMarcar(m_menu->mnuOpcionesFotosVideos, i);
    (void)m_ini->fEscribirFotoVideo(i); // a failed write leaves the file as it was
    fCargarLista(false, QString());
}

void frmMain::fOpcionFormatos(bool bolIncluir)
{
    m_menu->mnuOpcionesFormatos->setChecked(bolIncluir);
    (void)m_ini->fEscribirFormatos(bolIncluir); // a failed write leaves the file as it was
    fCargarLista(false, QString());
}

void frmMain::fAvisarFormatos()
{
    // Only while photos are listed and those are not, and only until the root has been told once.
    if (m_menu->mnuOpcionesFormatos->isChecked() || MainMenu::fMarcada(m_menu->mnuOpcionesFotosVideos) == 1
        || m_ini->fLeerAvisoFormatos())
        return;
    CatalogueModel ocultas;
    const Result<qint64> n
        = fCargarDatos(m_datos->strArchivo(), QString::fromLatin1(kSetFormatosNuevos), ocultas);
    if (!n || *n == 0)
        return;
    const QString strN = fFormatoNumero(double(*n), 0, m_platform.fSeparadorMiles(), QLatin1Char(','));
    m_info->fAviso((*n == 1 ? QStringLiteral("Hay 1 foto HEIC, JPEG, PNG o WEBP que no se muestra: ")
                            : QStringLiteral("Hay ") + strN
                               + QStringLiteral(" fotos HEIC, JPEG, PNG o WEBP que no se muestran: "))
        + QStringLiteral("Opciones > ") + QString::fromUtf8(kTextoFormatos));
    (void)m_ini->fEscribirAvisoFormatos();
}

QString frmMain::fCelda(qint64 lngNumeroFila, Cell celda) const
{
    return m_lista->fCelda(lngNumeroFila, celda);
}
qint64 frmMain::lngActual() const
{
    return m_contexto->currentRow();
}
bool frmMain::bolNavegando() const
{
    return m_contexto->moving();
}
qint64 frmMain::lngUltimaFila() const
{
    return m_lista->lngUltimaFila();
}
bool frmMain::isTicked(qint64 lngFila) const
{
    return m_lista->isTicked(lngFila);
}
void frmMain::setTicked(qint64 lngFila, bool bolMarca)
{
    m_contexto->setTicked(lngFila, bolMarca);
}
bool frmMain::fModoMiniaturas() const
{
    return m_btnMiniaturas->isChecked();
}
void frmMain::fPulsarMiniaturas(bool bolPulsado)
{
    m_btnMiniaturas->setChecked(bolPulsado);
}
void frmMain::fFocoLista()
{
    m_lstFotos->setFocus(Qt::OtherFocusReason);
}

void frmMain::fAvisoIncidencias()
{
    if (m_datos && m_datos->fAvisoIncidencias())
        m_platform.fMsgBox(QString::fromUtf8(kMsgIncidencias), MsgIcon::Exclamation, MsgButtons::Ok);
}

// The panel's settings: a failed write leaves the file as it was; the value holds for this run.
void frmMain::fEscribirAncho(int intAncho)
{
    if (m_ini)
        (void)m_ini->fEscribirAncho(intAncho);
}

void frmMain::fEscribirTamMini(int intTamMini)
{
    if (m_ini)
        (void)m_ini->fEscribirTamMini(intTamMini);
}

bool frmMain::eventFilter(QObject* objeto, QEvent* ev)
{
    const QEvent::Type tipo = ev->type();
    if ((tipo == QEvent::KeyPress || tipo == QEvent::KeyRelease) && objeto->isWidgetType()
        && static_cast<QWidget*>(objeto)->window() == this
        && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Control)
        m_bolControlPulsado = tipo == QEvent::KeyPress;
    return QMainWindow::eventFilter(objeto, ev);
}

void frmMain::closeEvent(QCloseEvent* ev)
{
    // The window's size and place are the one setting kept when the window closes: writing them at
    // every step of a drag would rewrite the file dozens of times a second.
    if (m_ini)
        fEscribirEstadoVentana(*m_ini, fEstadoDe(*this, m_platform.fPuedeSituarVentana()));
    QMainWindow::closeEvent(ev);
}

void frmMain::resizeEvent(QResizeEvent* ev)
{
    QMainWindow::resizeEvent(ev);
    if (m_panel)
        m_panel->fRedimensionar();
}

} // namespace lumetra
