// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts the file commands, the help and the About window into the main window: one call from frmMain
// after its start-up values are fixed, before the first list load.

namespace lumetra {

class FileCommands;
class Platform;
class frmMain;

// Connects the Baúl and Opciones entries, the two Ayuda entries and the list's double click, and
// enables them. The commands live as long as the window (it is their parent).
FileCommands* installFileCommands(frmMain& ventana, Platform& platform);

} // namespace lumetra
