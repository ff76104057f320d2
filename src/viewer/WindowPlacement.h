// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the main window opens and how big: a size that uses the screen on a first start, then the
// size, maximised state and (where the desktop lets a program place its windows) the position the
// user left it with, kept in the root's settings.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace lumetra {

class IniFile;
class Platform;

struct WindowState {
    QSize size; // the inner size, in pixels
    std::optional<QPoint> position; // the frame's top-left corner; none lets the desktop choose
    bool maximized = false;
};

// The state the window opens in. pArea: the screen's area free of panels (empty when unknown);
// pMinimo: the inner size the window has without a screen to fit; pGuardado: what the settings hold.
WindowState fEstadoInicial(
    const QRect& pArea, const QSize& pMinimo, const std::optional<WindowState>& pGuardado, bool pbolSituable);

// The list's width in twips when the settings hold none: its four columns when the window was sized
// to a known screen (never more than 3/5 of the window), otherwise the fixed 3000.
int fAnchoListaInicial(const QRect& pArea, int pintAnchoVentana);

// The settings' keys of section "GENERAL"; none when the size is missing or not a number.
std::optional<WindowState> fLeerEstadoVentana(IniFile& ini);
void fEscribirEstadoVentana(IniFile& ini, const WindowState& estado);

// The window as it is now: its size and place before it was maximised, when it is.
WindowState fEstadoDe(const QWidget& ventana, bool pbolSituable);
// Applies the state before the window is first shown.
void fAplicarEstado(QWidget& ventana, const WindowState& estado);

} // namespace lumetra
