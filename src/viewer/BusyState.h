// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's busy state: while any long operation runs the main window takes no input and shows
// the hourglass. Levels nest; only leaving the outermost one gives the window back to the user.

#include <functional>

class QWidget;

namespace lumetra {

class BusyState {
public:
    // fFoco is run when the outermost level is left (it gives the focus back to the list).
    BusyState(QWidget& ventana, std::function<void()> fFoco);

    void fOcupado(bool bolActivar);

    // One level of the busy state for as long as it lives.
    class Guard {
    public:
        explicit Guard(BusyState& estado)
            : m_estado(estado)
        {
            m_estado.fOcupado(true);
        }
        ~Guard() { m_estado.fOcupado(false); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        BusyState& m_estado;
    };
    void fReiniciar() { m_intOcupado = 0; }
    int intOcupado() const { return m_intOcupado; }

private:
    QWidget& m_ventana;
    std::function<void()> m_fFoco;
    int m_intOcupado = 0;
};

} // namespace lumetra
