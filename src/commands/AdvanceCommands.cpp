// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/AdvanceCommands.h"

#include "catalogue/AdvanceRule.h"
#include "platform/Platform.h"
#include "viewer/ListContext.h"

#include <QAction>
#include <QMenu>

namespace lumetra {

AdvanceCommands::AdvanceCommands(NavigationHost& host, QMenu* mnuAVance)
    : m_host(host)
    , m_mnuAVance(mnuAVance)
    , m_strNombresAvance(fNombresAvance())
{
    // The mode starts at 0, so this hides the menu entry from the outset.
    fMostrarModoAvance();
}

// The order of the modes, and the return to the first, are left to nextAdvanceMode; the indicator
// must be refreshed after every change of mode.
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
    // The menu may be null; the modes then work without an indicator.
    if (!m_mnuAVance)
        return;
    if (m_intModoAvance != 0)
        m_mnuAVance->setTitle(advanceIndicatorText(m_intModoAvance, m_strNombresAvance));
    m_mnuAVance->menuAction()->setVisible(m_intModoAvance != 0);
}

void AdvanceCommands::fMover(int pintDireccion)
{
    // Mode 0 has no jump of its own. In the others, a mode without a code moves nothing.
    if (m_intModoAvance == 0)
        m_host.step(pintDireccion > 0 ? Step::Next : Step::Previous);
    else if (const auto chrCodigo = advanceModeCode(m_intModoAvance))
        fAvanzar(*chrCodigo, pintDireccion);
}

void AdvanceCommands::fAvanzar(char pchrCodigo, int pintDireccion)
{
    if (m_host.list().rowCount() == 0)
        return;
    // Lives until the method returns, so the whole move is covered; when the guard is refused the
    // move is dropped.
    const ListContext::MoveGuard guarda(m_host.list());
    if (!guarda)
        return;
    const auto modo = advanceModeFromCode(pchrCodigo);
    if (!modo)
        return;
    // The rule sees the list only through these two key lookups and the row numbers. An empty
    // destination leaves the current row as it is.
    const Destination destino = advanceDestination(
        *modo, pintDireccion, m_host.list().currentRow(), m_host.list().rowCount(),
        [this](qint64 r) { return m_host.list().rows().dayKey(r); },
        [this](qint64 r) { return m_host.list().rows().folderKey(r); });
    if (destino)
        m_host.list().showRow(*destino, m_host.thumbnailMode(), true);
}

void AdvanceCommands::fIrAFecha()
{
    if (m_host.list().rowCount() == 0)
        return;
    // Held while the box is open too, not just during the jump.
    const ListContext::MoveGuard guarda(m_host.list());
    if (!guarda)
        return;
    QString strRespuesta;
    for (;;) {
        // The last answer is offered again, so a mistyped date can be corrected. The loop ends on
        // an empty answer or a readable date.
        strRespuesta
            = m_host.platform().fInputBox(QString::fromUtf8(kPreguntaIrAFecha), QString(), strRespuesta);
        if (strRespuesta.isEmpty())
            return;
        if (const auto fecha = parseGoToDate(strRespuesta)) {
            // A readable date ends the dialogue even when it leads to no row.
            const Destination destino = goToDateDestination(*fecha, m_host.list().currentRow(),
                m_host.list().rowCount(), [this](qint64 r) { return m_host.list().rows().dayKey(r); });
            if (destino)
                m_host.list().showRow(*destino, m_host.thumbnailMode(), true);
            return;
        }
    }
}

} // namespace lumetra
