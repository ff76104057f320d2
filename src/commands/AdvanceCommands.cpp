// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/AdvanceCommands.h"

#include "platform/Platform.h"

#include <QAction>
#include <QMenu>

namespace lumetra {

namespace {

// Holds the move flag for the length of one move, whatever way the move ends.
class NavigatingFlag {
public:
    explicit NavigatingFlag(NavigationHost& host)
        : m_host(host)
    {
        m_host.setNavigating(true);
    }
    ~NavigatingFlag() { m_host.setNavigating(false); }
    NavigatingFlag(const NavigatingFlag&) = delete;
    NavigatingFlag& operator=(const NavigatingFlag&) = delete;

private:
    NavigationHost& m_host;
};

} // namespace

AdvanceCommands::AdvanceCommands(NavigationHost& host, QMenu* mnuAVance)
    : m_host(host)
    , m_mnuAVance(mnuAVance)
    , m_strNombresAvance(fNombresAvance())
{
    fMostrarModoAvance();
}

void AdvanceCommands::fSiguienteModo()
{
    m_intModoAvance = nextAdvanceMode(m_intModoAvance);
    fMostrarModoAvance();
}

void AdvanceCommands::fAnularModo()
{
    m_intModoAvance = 0;
    fMostrarModoAvance();
}

void AdvanceCommands::fMostrarModoAvance()
{
    if (!m_mnuAVance)
        return;
    if (m_intModoAvance != 0)
        m_mnuAVance->setTitle(advanceIndicatorText(m_intModoAvance, m_strNombresAvance));
    m_mnuAVance->menuAction()->setVisible(m_intModoAvance != 0);
}

void AdvanceCommands::fMover(int pintDireccion)
{
    if (m_intModoAvance == 0)
        m_host.step(pintDireccion > 0 ? 3 : 2);
    else if (const auto chrCodigo = advanceModeCode(m_intModoAvance))
        fAvanzar(*chrCodigo, pintDireccion);
}

void AdvanceCommands::fAvanzar(char pchrCodigo, int pintDireccion)
{
    if (m_host.navigating() || m_host.rowCount() == 0)
        return;
    NavigatingFlag guarda(m_host);
    const auto modo = advanceModeFromCode(pchrCodigo);
    if (!modo)
        return;
    const Destination destino = advanceDestination(
        *modo, pintDireccion, m_host.currentRow(), m_host.rowCount(),
        [this](qint64 r) { return m_host.rowDay(r); }, [this](qint64 r) { return m_host.rowFolder(r); });
    if (destino)
        m_host.showRow(*destino, m_host.thumbnailMode(), true);
}

void AdvanceCommands::fIrAFecha()
{
    if (m_host.navigating() || m_host.rowCount() == 0)
        return;
    NavigatingFlag guarda(m_host);
    QString strRespuesta;
    for (;;) {
        strRespuesta
            = m_host.platform().fInputBox(QString::fromUtf8(kPreguntaIrAFecha), QString(), strRespuesta);
        if (strRespuesta.isEmpty())
            return;
        if (const auto fecha = parseGoToDate(strRespuesta)) {
            const Destination destino = goToDateDestination(*fecha, m_host.currentRow(), m_host.rowCount(),
                [this](qint64 r) { return m_host.rowDay(r); });
            if (destino)
                m_host.showRow(*destino, m_host.thumbnailMode(), true);
            return;
        }
    }
}

} // namespace lumetra
