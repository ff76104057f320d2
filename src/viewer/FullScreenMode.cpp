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
    , m_ventana(ventana)
    , m_host(host)
    , m_lista(lista)
    , m_panel(panel)
    , m_ini(ini)
    , m_ritmos(ritmos)
{
    if (m_ini) {
        bool bolOk = false;
        const int s
            = m_ini->fLeerIni(QString::fromLatin1(kSeccionGeneral), QString::fromLatin1(kClaveRitmo), {})
                  .trimmed()
                  .toInt(&bolOk);
        if (bolOk && std::find(std::begin(intRitmos), std::end(intRitmos), s) != std::end(intRitmos))
            m_intSegundos = s;
    }
    for (int i = 0; i < m_ritmos.size(); ++i) {
        m_ritmos[i]->setCheckable(true);
        m_ritmos[i]->setChecked(intRitmos[i] == m_intSegundos);
        connect(m_ritmos[i], &QAction::triggered, this, [this, i] { fElegirRitmo(i); });
    }
    m_temporizador.setInterval(m_intSegundos * 1000);
    connect(&m_temporizador, &QTimer::timeout, this, &FullScreenMode::fAvanzar);
}

void FullScreenMode::fElegirRitmo(int i)
{
    m_intSegundos = intRitmos[i];
    for (int k = 0; k < m_ritmos.size(); ++k)
        m_ritmos[k]->setChecked(k == i);
    m_temporizador.setInterval(m_intSegundos * 1000);
    if (m_ini) // a failed write leaves the file as it was; the pace holds for this run
        (void)m_ini->fEscribirIni(QString::fromLatin1(kSeccionGeneral), QString::fromLatin1(kClaveRitmo),
            QString::number(m_intSegundos));
}

// Around the picture, black as in other viewers' full screen, so the picture alone stands out.
void FullScreenMode::fFondoNegro(bool bolNegro)
{
    QWidget* marco = m_ventana.findChild<QWidget*>(QStringLiteral("frmRecuadro"));
    if (!marco)
        return;
    if (bolNegro) {
        m_paletaMarco = marco->palette();
        QPalette p = m_paletaMarco;
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Window, Qt::black);
        marco->setPalette(p);
    } else {
        marco->setPalette(m_paletaMarco);
    }
}

void FullScreenMode::fEntrar()
{
    if (m_bolActiva || m_lista.rowCount() == 0)
        return;
    m_bolActiva = true;
    m_estadoAnterior = m_ventana.windowState();
    m_bolMiniaturas = m_host.fModoMiniaturas();
    m_ventana.menuBar()->hide();
    fFondoNegro(true);
    m_panel.fPantallaCompleta(true);
    m_ventana.setWindowState((m_estadoAnterior & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    if (m_bolMiniaturas)
        m_host.fPulsarMiniaturas(false);
    // Laid out now rather than when the desktop's resize arrives, so the frame never shows over the
    // old layout; the resize's own layout follows.
    if (m_ventana.layout())
        m_ventana.layout()->activate(); // the central area takes the menu bar's room now
    m_panel.fDistribuir();
    m_host.fMostrarFila(m_lista.currentRow(), false, true);
}

void FullScreenMode::fPantallaCompleta()
{
    if (m_bolActiva) {
        fSalir();
        return;
    }
    fEntrar();
}

void FullScreenMode::fPresentacion()
{
    if (bolPresentacion()) {
        fSalir();
        return;
    }
    fEntrar();
    if (m_bolActiva)
        m_temporizador.start();
}

bool FullScreenMode::fSalir()
{
    if (!m_bolActiva)
        return false;
    m_temporizador.stop();
    m_bolActiva = false;
    m_panel.fPantallaCompleta(false);
    m_ventana.menuBar()->show();
    fFondoNegro(false);
    m_ventana.setWindowState(m_estadoAnterior);
    if (m_bolMiniaturas)
        m_host.fPulsarMiniaturas(true);
    if (m_ventana.layout())
        m_ventana.layout()->activate();
    m_panel.fDistribuir();
    m_panel.fAplicarModo();
    return true;
}

void FullScreenMode::fAvanzar()
{
    // A step that comes due while a move or a command runs waits for the next one.
    if (!m_bolActiva || m_lista.busy() || m_lista.moving())
        return;
    const std::optional<qint64> siguiente = fSiguienteFoto(
        m_lista.rowCount(), m_lista.currentRow(), [this](qint64 r) { return m_lista.cell(r, Cell::Date); },
        [this](qint64 r) { return !fEsVideo(m_lista.cell(r, Cell::Path)); });
    if (!siguiente) {
        // After the last photo the slideshow stops on it, still on the full screen.
        m_temporizador.stop();
        return;
    }
    m_host.fMostrarFila(*siguiente, false, true);
}

} // namespace lumetra
