// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/BusyState.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QWidget>

#include <utility>

namespace lumetra {

BusyState::BusyState(QWidget& ventana, std::function<void()> fFoco)
    : m_ventana(ventana)
    , m_fFoco(std::move(fFoco))
{
}

void BusyState::fOcupado(bool bolActivar)
{
    if (bolActivar) {
        fEntrarDiferido();
        fMostrar();
        return;
    }
    if (m_intOcupado <= 0)
        return;
    if (m_intOcupado-- == 1) {
        fDesarmar();
        if (std::exchange(m_bolVisible, false)) {
            m_ventana.setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
        if (m_fFoco)
            m_fFoco();
    }
}

void BusyState::fEntrarDiferido()
{
    if (m_intOcupado++ > 0)
        return;
    // Whichever way events are about to run (an event loop about to wait, or one processing what is
    // queued), the window is made busy first.
    if (auto* d = QAbstractEventDispatcher::instance()) {
        m_alDormir = QObject::connect(
            d, &QAbstractEventDispatcher::aboutToBlock, &m_ventana, [this] { fMostrar(); });
        m_alDespertar
            = QObject::connect(d, &QAbstractEventDispatcher::awake, &m_ventana, [this] { fMostrar(); });
    } else {
        fMostrar();
    }
}

void BusyState::fMostrar()
{
    if (m_intOcupado == 0 || m_bolVisible)
        return;
    m_bolVisible = true;
    m_ventana.setEnabled(false);
    // Qt keeps a stack of override cursors: one hourglass for the whole nest, not one per level.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void BusyState::fDesarmar()
{
    QObject::disconnect(m_alDormir);
    QObject::disconnect(m_alDespertar);
}

void BusyState::fReiniciar()
{
    m_intOcupado = 0;
    fDesarmar();
}

} // namespace lumetra
