// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's busy state: while any long operation runs the main window takes no input and shows
// the hourglass. Levels nest; only leaving the outermost one gives the window back to the user.
// A level is held by ListContext::BusyGuard, or by fOcupado's pairs.
// A guard's level disables the window and puts up the hourglass only the moment events run while
// busy (a nested event loop, a dialog): an operation that lets none run could not be seen or
// interrupted anyway, and disabling and enabling the window would only have every control of it
// painted again.

#include <QMetaObject>

#include <functional>

class QWidget;

namespace lumetra {

class BusyState {
public:
    // fFoco is run when the outermost level is left (it gives the focus back to the list).
    BusyState(QWidget& ventana, std::function<void()> fFoco);

    // A level entered (the window busy at once) or left.
    void fOcupado(bool bolActivar);
    // A level entered whose busy look waits until events run.
    void fEntrarDiferido();

    void fReiniciar();
    int intOcupado() const { return m_intOcupado; }
    // The window is disabled and the hourglass shown (events ran while busy).
    bool bolVisible() const { return m_bolVisible; }

private:
    void fMostrar();
    void fDesarmar();

    QWidget& m_ventana;
    std::function<void()> m_fFoco;
    int m_intOcupado = 0;
    bool m_bolVisible = false;
    QMetaObject::Connection m_alDormir, m_alDespertar;
};

} // namespace lumetra
