// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's busy state: while any long operation runs the main window takes no input and shows
// the hourglass. Levels nest; only leaving the outermost one gives the window back to the user.
// A level is held by ListContext::BusyGuard, or by fOcupado's pairs.

#include <functional>

class QWidget;

namespace lumetra {

class BusyState {
public:
    // fFoco is run when the outermost level is left (it gives the focus back to the list).
    BusyState(QWidget& ventana, std::function<void()> fFoco);

    void fOcupado(bool bolActivar);

    void fReiniciar() { m_intOcupado = 0; }
    int intOcupado() const { return m_intOcupado; }

private:
    QWidget& m_ventana;
    std::function<void()> m_fFoco;
    int m_intOcupado = 0;
};

} // namespace lumetra
