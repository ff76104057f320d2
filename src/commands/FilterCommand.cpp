// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/FilterCommand.h"

#include "commands/NavigationHost.h"
#include "platform/Platform.h"
#include "viewer/ListContext.h"

#include <QAction>
#include <QTimer>

namespace lumetra {

// Opens the filter dialog over the list, or takes the filter off by reloading. Both go through
// fAplicarFiltro, whose m_bolAplicando mark turns away a second call until the first ends, so
// every way out must clear it.
FilterCommand::FilterCommand(NavigationHost& host, QAction* mnuOpcionesQuitarFiltro)
    : m_host(host)
    , m_mnuQuitar(mnuOpcionesQuitarFiltro)
{
}

bool FilterCommand::bolQuitarHabilitado() const
{
    return m_mnuQuitar && m_mnuQuitar->isEnabled();
}

void FilterCommand::fAplicarFiltro(bool bolAplicar)
{
    if (m_bolAplicando)
        return;
    m_bolAplicando = true;
    if (!bolAplicar) {
        if (m_mnuQuitar)
            m_mnuQuitar->setEnabled(false);
        m_host.reloadList();
        m_bolAplicando = false;
        return;
    }
    const qint64 lngAntes = m_host.list().rowCount();
    {
        frmFiltro dialogo(m_host, m_memoria, m_host.window());
        // The timer fires once exec runs the event loop, and having the dialog as its context
        // drops the call if the dialog is gone.
        if (alAbrir)
            QTimer::singleShot(0, &dialogo, [this, &dialogo] { alAbrir(dialogo); });
        dialogo.exec();
    }
    // The row count alone tells whether the filter changed the list.
    if (m_host.list().rowCount() != lngAntes) {
        m_host.resortAsBefore();
        if (m_mnuQuitar)
            m_mnuQuitar->setEnabled(true);
    }
    m_bolAplicando = false;
}

void FilterCommand::mnuOpcionesFiltrar()
{
    if (m_host.list().rowCount() > 0)
        fAplicarFiltro(true);
}

void FilterCommand::mnuOpcionesQuitarFiltro()
{
    if (m_host.platform().fMsgBox(QString::fromUtf8(kPreguntaQuitarFiltro), MsgIcon::Question,
            MsgButtons::OkCancel, MsgResult::Cancel)
        == MsgResult::Ok)
        fAplicarFiltro(false);
}

} // namespace lumetra
