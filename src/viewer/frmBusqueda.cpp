// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/frmBusqueda.h"

#include "catalogue/ErrorText.h"
#include "catalogue/FolderWalk.h"
#include "platform/Platform.h"
#include "viewer/Twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace lumetra {

namespace {
constexpr int kAnchoTwips = 5640;
constexpr int kAltoTwips = 525;
} // namespace

frmBusqueda::frmBusqueda(Platform& platform, QWidget* propietario)
    // CustomizeWindowHint: only the title bar the flags name; the window manager would otherwise add
    // minimise and maximise buttons, and a minimised scan window leaves nothing on screen.
    : QDialog(propietario,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_platform(platform)
    , m_lblMsg(new QLabel(QStringLiteral("Buscando..."), this))
{
    setObjectName(QStringLiteral("frmBusqueda"));
    setWindowTitle(QStringLiteral("Analizando..."));
    setModal(true);
    if (propietario)
        setWindowIcon(propietario->window()->windowIcon());
    const QSize tam(twips::toPixels(kAnchoTwips), twips::toPixels(kAltoTwips));
    setFixedSize(tam);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setGeometry(QRect(QPoint(0, 0), tam).adjusted(8, 0, -8, 0));
    m_lblMsg->setTextFormat(Qt::PlainText);
    // Removes the text given in the constructor, so the label stays empty until the walk reports
    // its first folder.
    m_lblMsg->clear();
    if (QScreen* pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - QPoint(tam.width() / 2, tam.height() / 2));
}

frmBusqueda::~frmBusqueda() = default;

// Blocks the caller in a nested event loop and returns the job's result. exec() shows the window,
// showEvent queues fArrancar, and that starts the job on a pool thread while this one goes on
// repainting. Clearing both flags first lets the next showing start a job again.
bool frmBusqueda::fEjecutar(Trabajo trabajo)
{
    m_trabajo = std::move(trabajo);
    m_bolArrancado = m_bolTerminado = false;
    exec();
    // The walk is over when the window closes; let the last repaints through before going on.
    QCoreApplication::processEvents();
    return m_bolResultado;
}

// Runs one walk behind the modal window, then tells the user which names were left out. The walk
// fills pcolDatos from another thread, so the list must outlive this call and nothing else may
// touch it meanwhile.
bool frmBusqueda::fbolShow(Platform& platform, QWidget* propietario, const QString& pstrRuta,
    bool pbolArchivos, bool pbolSubCarpetas, bool pbolRutaCompleta, const QString& pstrFiltro,
    bool pbolTamanno, bool pbolFecha, bool pbolMensajes, const QString& pstrFile, QList<QVariant>* pcolDatos,
    const std::function<void()>& pRenombrar)
{
    WalkParams p;
    p.folder = pstrRuta;
    p.files = pbolArchivos;
    p.subfolders = pbolSubCarpetas;
    p.fullPaths = pbolRutaCompleta;
    p.extensions = pstrFiltro;
    p.sizes = pbolTamanno;
    p.dates = pbolFecha;
    p.messages = pbolMensajes;
    p.outputFile = pstrFile;
    if (pcolDatos)
        pcolDatos->clear();
    // Written by the walk's thread only, read here after the window closed with the walk over.
    auto omitidos = std::make_shared<std::pair<qint64, QList<QByteArray>>>();
    auto latin1 = std::make_shared<bool>(false); // some name left out is not UTF-8: it can be mended
    bool bolOk;
    {
        // The inner block destroys the window before the message about omitted names opens.
        frmBusqueda ventana(platform, propietario);
        bolOk = ventana.fEjecutar([p, pcolDatos, omitidos, latin1](const Avisos& avisos) {
            WalkObserver d;
            d.onFolder = avisos.fCarpeta;
            d.onError = [f = avisos.fError](const SysError& e) { f(fTextoError(e)); };
            d.onOmitted = [omitidos, latin1](const QByteArray& ruta) {
                // A name left out for its line break can still be valid UTF-8; it counts as
                // omitted but does not by itself lead to the offer to rename.
                if (!ruta.isValidUtf8())
                    *latin1 = true;
                // Every omission is counted but only the first few paths are kept. If the limit
                // were 10, the eleventh would raise the count to 11 and leave the list at 10.
                if (++omitidos->first <= kOmitidosMostrados)
                    omitidos->second << ruta;
            };
            return bool(fEjecutarBusqueda(p, d, pcolDatos));
        });
    }
    if (omitidos->first > 0) {
        // Renaming is offered only when a name needs it and the caller gave a function for it. The
        // walk is not repeated afterwards: the value returned is still that of the walk already
        // done.
        const bool bolOfrecer = *latin1 && pRenombrar;
        if (platform.fMsgBox(fTextoOmitidos(omitidos->first, omitidos->second), MsgIcon::Exclamation,
                bolOfrecer ? MsgButtons::OkRenombrar : MsgButtons::Ok)
                == MsgResult::Renombrar
            && bolOfrecer)
            pRenombrar();
    }
    return bolOk;
}

QString frmBusqueda::fTextoOmitidos(qint64 lngCuenta, const QList<QByteArray>& primeros)
{
    QString t = QString::fromUtf8("Se han dejado fuera de la lista %1 archivos o carpetas cuyo nombre no se "
                                  "puede guardar en ella (un salto de línea o bytes que no son UTF-8):")
                    .arg(lngCuenta);
    for (const QByteArray& ruta : primeros)
        t += QLatin1String("\r\n") + fRutaEscapada(ruta);
    // A count above the number of paths listed, say 11 against 10, means some were not kept, and
    // the dots say so.
    if (lngCuenta > primeros.size())
        t += QLatin1String("\r\n...");
    return t;
}

void frmBusqueda::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // A window can be shown more than once, for instance after being hidden; the flag keeps a
    // second job from starting. The queued call lets the showing finish before the job begins.
    if (!m_bolArrancado) {
        m_bolArrancado = true;
        QMetaObject::invokeMethod(this, &frmBusqueda::fArrancar, Qt::QueuedConnection);
    }
}

void frmBusqueda::fArrancar()
{
    Avisos avisos;
    avisos.fCarpeta = [this](const QString& strCarpeta) {
        // Widgets may only be touched from their own thread, so the text is posted to the label's.
        // The walk does not wait for it, and a call still pending when the label is destroyed is
        // dropped.
        QMetaObject::invokeMethod(
            m_lblMsg, [l = m_lblMsg, strCarpeta] { l->setText(strCarpeta); }, Qt::QueuedConnection);
    };
    avisos.fError = [this](const QString& strMensaje) {
        // A blocking queued call to the thread it is made from would deadlock, hence the
        // comparison of threads below.
        auto mostrar = [this, strMensaje] { m_platform.fMsgBox(strMensaje, MsgIcon::Exclamation); };
        // The walk waits for the user; a walk run on this thread itself shows the message directly.
        if (QThread::currentThread() == thread())
            mostrar();
        else
            QMetaObject::invokeMethod(this, mostrar, Qt::BlockingQueuedConnection);
    };
    auto* vigilante = new QFutureWatcher<bool>(this);
    // Connected before setFuture, so a job that ends at once is not missed. The slot runs on the
    // window's thread, and accept() comes last because fEjecutar reads m_bolResultado as soon as
    // exec() returns.
    connect(vigilante, &QFutureWatcher<bool>::finished, this, [this, vigilante] {
        m_bolResultado = vigilante->result();
        m_bolTerminado = true;
        vigilante->deleteLater();
        accept();
    });
    // The job and its callbacks are copied into the task. The callbacks hold a bare pointer to
    // this window, which stays valid because fEjecutar does not return before the job has
    // finished.
    vigilante->setFuture(QtConcurrent::run([t = m_trabajo, avisos] { return t(avisos); }));
}

void frmBusqueda::closeEvent(QCloseEvent* ev)
{
    // The user cannot stop the walk: the window closes itself when it is over.
    if (!m_bolTerminado)
        ev->ignore();
    else
        QDialog::closeEvent(ev);
}

// Escape reaches a dialog through reject() without passing closeEvent, so the same refusal is
// needed here.
void frmBusqueda::reject()
{
    if (m_bolTerminado)
        QDialog::reject();
}

} // namespace lumetra
