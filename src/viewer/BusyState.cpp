// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/BusyState.h"

#include <QApplication>
#include <QWidget>

namespace lumetra {

BusyState::BusyState(QWidget& ventana, std::function<void()> fFoco)
    : m_ventana(ventana)
    , m_fFoco(std::move(fFoco))
{
}

void BusyState::fOcupado(bool bolActivar)
{
    if (bolActivar) {
        m_ventana.setEnabled(false);
        // Qt keeps a stack of override cursors: push one hourglass for the whole nest, not one per level.
        if (m_intOcupado == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_intOcupado;
        return;
    }
    if (m_intOcupado <= 0)
        return;
    if (m_intOcupado-- == 1) {
        m_ventana.setEnabled(true);
        QApplication::restoreOverrideCursor();
        if (m_fFoco)
            m_fFoco();
    }
}

} // namespace lumetra
