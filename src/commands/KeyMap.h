// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's keys: one command per key, run before the control that has the focus sees the
// key, and the toolbar buttons that stand for keys. Commands of other parts of the program are
// reached through a table of slots; an empty slot runs nothing and its key is still consumed.

#include <QString>
#include <Qt>
#include <functional>

namespace lumetra {

class AdvanceCommands;
class FilterCommand;
class NavigationHost;

struct CommandTable {
    std::function<void()> mnuBaulAnadir; // A
    std::function<void()> mnuBaulAbrir; // B
    std::function<void()> mnuAbrirCarpetaContenedora; // C
    std::function<void()> fBuscarFechaIncorrecta; // E
    // W, with the modifier mask: 1 Shift, 2 Ctrl, 4 Alt.
    std::function<void(int intShift)> fModificarFecha;
    // Alt with a letter: opens the menu of the bar whose access key it is; false when none is.
    std::function<bool(int intTecla)> fAbrirMenu;
    // F10: opens the menu bar at its first menu.
    std::function<void()> fAbrirBarraMenus;
    std::function<void()> fPantallaCompleta; // F9
    std::function<void()> fPresentacion; // F8
    // Esc leaves full screen or the slideshow first; false when neither was on.
    std::function<bool()> fSalirPantallaCompleta;
};

// The 22 lines of the toolbar's "Teclas" drop-down, in their order.
QStringList fTextosTeclas();

// The modifier mask of the key handler: 1 Shift, 2 Ctrl, 4 Alt (the keypad flag is not part of it).
int fMascara(Qt::KeyboardModifiers m);

class KeyMap {
public:
    KeyMap(NavigationHost& host, AdvanceCommands& avance, FilterCommand& filtro, CommandTable& tabla);

    // Form_KeyDown: runs the key's command; true when the key is consumed, so the focused control
    // does not act on it. pstrTexto: the text the key types; pintCodigoNativo: the key's scan code.
    bool fKeyDown(int pintTecla, Qt::KeyboardModifiers pModificadores, const QString& pstrTexto = {},
        quint32 pintCodigoNativo = 0);

    // Toolbar button by position (1-based): 3 Primera, 4 Anterior, 5 Siguiente, 6 Ultima, 8 EXIF.
    void fBoton(int pintIndice);

private:
    void fMas(bool bolMas);

    NavigationHost& m_host;
    AdvanceCommands& m_avance;
    FilterCommand& m_filtro;
    CommandTable& m_tabla;
};

} // namespace lumetra
