// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/FullScreenMode.h"

#include "catalogue/IniFile.h"
#include "catalogue/MediaKinds.h"
#include "viewer/ListContext.h"
#include "viewer/ViewPanel.h"
#include "viewer/ViewerHost.h"

#include <QAction>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>

namespace lumetra {

namespace {
const char* const kClaveRitmo = "PRESENTACION";
constexpr int kRitmoDefecto = 5;
} // namespace

std::optional<qint64> fSiguienteFoto(qint64 plngFilas, qint64 plngActual,
    const std::function<QString(qint64)>& pFecha, const std::function<bool(qint64)>& pEsFoto)
{
    if (plngActual < 0 || plngActual >= plngFilas)
        return std::nullopt;
    const QString strActual = pFecha(plngActual);
    std::optional<qint64> mejor;
    QString strMejor;
    for (qint64 r = 0; r < plngFilas; ++r) {
        if (r == plngActual)
            continue;
        const QString f = pFecha(r);
        const int c = f.compare(strActual);
        if (c < 0 || (c == 0 && r < plngActual))
            continue;
        // Scanning in list order keeps the first of equal dates.
        if ((!mejor || f < strMejor) && pEsFoto(r)) {
            mejor = r;
            strMejor = f;
        }
    }
    return mejor;
}

FullScreenMode::FullScreenMode(QMainWindow& ventana, ViewerHost& host, ListContext& lista, ViewPanel& panel,
    IniFile* ini, const QVector<QAction*>& ritmos, QObject* parent)
    : QObject(parent)
    , m_window(ventana)
    , m_host(host)
    , m_lista(lista)
    , m_panel(panel)
    , m_ini(ini)
    , m_paceActions(ritmos)
{
    if (m_ini) {
        bool bolOk = false;
        const int s
            = m_ini->fLeerIni(QString::fromLatin1(kSeccionGeneral), QString::fromLatin1(kClaveRitmo), {})
                  .trimmed()
                  .toInt(&bolOk);
        if (bolOk && std::find(std::begin(intRitmos), std::end(intRitmos), s) != std::end(intRitmos))
            m_seconds = s;
    }
    for (int i = 0; i < m_paceActions.size(); ++i) {
        m_paceActions[i]->setCheckable(true);
        m_paceActions[i]->setChecked(intRitmos[i] == m_seconds);
        connect(m_paceActions[i], &QAction::triggered, this, [this, i] { choosePace(i); });
    }
    m_timer.setInterval(m_seconds * 1000);
    connect(&m_timer, &QTimer::timeout, this, &FullScreenMode::fAvanzar);
}

void FullScreenMode::choosePace(int i)
{
    m_seconds = intRitmos[i];
    for (int k = 0; k < m_paceActions.size(); ++k)
        m_paceActions[k]->setChecked(k == i);
    m_timer.setInterval(m_seconds * 1000);
    if (m_ini) // a failed write leaves the file as it was; the pace holds for this run
        (void)m_ini->fEscribirIni(QString::fromLatin1(kSeccionGeneral), QString::fromLatin1(kClaveRitmo),
            QString::number(m_seconds));
}

// Around the picture, black as in other viewers' full screen, so the picture alone stands out.
void FullScreenMode::setBlackBackground(bool bolNegro)
{
    QWidget* marco = m_window.findChild<QWidget*>(QStringLiteral("frmRecuadro"));
    if (!marco)
        return;
    if (bolNegro) {
        m_framePalette = marco->palette();
        QPalette p = m_framePalette;
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Window, Qt::black);
        marco->setPalette(p);
    } else {
        marco->setPalette(m_framePalette);
    }
}

void FullScreenMode::enter()
{
    if (m_active || m_lista.rowCount() == 0)
        return;
    m_active = true;
    m_previousState = m_window.windowState();
    m_wasThumbnails = m_host.fModoMiniaturas();
    m_window.menuBar()->hide();
    setBlackBackground(true);
    m_panel.fPantallaCompleta(true);
    m_window.setWindowState((m_previousState & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    if (m_wasThumbnails)
        m_host.fPulsarMiniaturas(false);
    // Laid out now rather than when the desktop's resize arrives, so the frame never shows over the
    // old layout; the resize's own layout follows.
    if (m_window.layout())
        m_window.layout()->activate(); // the central area takes the menu bar's room now
    m_panel.fDistribuir();
    m_host.fMostrarFila(m_lista.currentRow(), false, true);
}

void FullScreenMode::fPantallaCompleta()
{
    if (m_active) {
        fSalir();
        return;
    }
    enter();
}

void FullScreenMode::fPresentacion()
{
    if (bolPresentacion()) {
        fSalir();
        return;
    }
    enter();
    if (m_active)
        m_timer.start();
}

bool FullScreenMode::fSalir()
{
    if (!m_active)
        return false;
    m_timer.stop();
    m_active = false;
    m_panel.fPantallaCompleta(false);
    m_window.menuBar()->show();
    setBlackBackground(false);
    m_window.setWindowState(m_previousState);
    if (m_wasThumbnails)
        m_host.fPulsarMiniaturas(true);
    if (m_window.layout())
        m_window.layout()->activate();
    m_panel.fDistribuir();
    m_panel.fAplicarModo();
    return true;
}

void FullScreenMode::fAvanzar()
{
    // A step that comes due while a move or a command runs waits for the next one.
    if (!m_active || m_lista.busy() || m_lista.moving())
        return;
    const std::optional<qint64> siguiente = fSiguienteFoto(
        m_lista.rowCount(), m_lista.currentRow(), [this](qint64 r) { return m_lista.cell(r, Cell::Date); },
        [this](qint64 r) { return !fEsVideo(m_lista.cell(r, Cell::Path)); });
    if (!siguiente) {
        // After the last photo the slideshow stops on it, still on the full screen.
        m_timer.stop();
        return;
    }
    m_host.fMostrarFila(*siguiente, false, true);
}

} // namespace lumetra
