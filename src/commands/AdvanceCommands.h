// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The advance modes of F11/F12 and the go-to-date box: the mode in force, its menu-bar indicator,
// and the moves, each bracketed by the move flag every move shares.

#include "commands/NavigationHost.h"

class QMenu;

namespace lumetra {

class AdvanceCommands {
public:
    // mnuAVance: the menu-bar entry that shows the mode; hidden in the mode Normal.
    AdvanceCommands(NavigationHost& host, QMenu* mnuAVance);

    int intModoAvance() const { return m_intModoAvance; }
    const QStringList& strNombresAvance() const { return m_strNombresAvance; }

    // The "<"/">" key: the next mode. Esc: back to Normal.
    void fSiguienteModo();
    void fAnularModo();
    void fMostrarModoAvance();

    // pchrCodigo: 'C', 'D', 'S', 'M' or 'A'; pintDireccion: +1 forwards, -1 backwards.
    void fAvanzar(char pchrCodigo, int pintDireccion);
    // F11/F12 without Shift alone: the plain step in the mode Normal, the mode's jump otherwise.
    void fMover(int pintDireccion);
    void fIrAFecha();

private:
    NavigationHost& m_host;
    QMenu* m_mnuAVance;
    QStringList m_strNombresAvance;
    int m_intModoAvance = 0;
};

inline constexpr const char* kPreguntaIrAFecha = "Ir a la fecha (ddmmyyyy):";

} // namespace lumetra
