// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The date commands in the main window: E, W and Shift+W, "Deshacer última corrección" in the
// "Opciones" menu, and the start-up recovery of a correction a crash left unfinished.

#include <memory>

namespace lumetra {

class CatalogueFile;
class frmMain;
class Platform;
struct CommandTable;

class DateCommandsWiring {
public:
    virtual ~DateCommandsWiring() = default;
    // "Renombrar ..." of the scan's warning about names that are not UTF-8.
    virtual void fRenombrarNombres() = 0;
    // The start-up recovery resolved a mending of names, which the catalogue does not follow.
    virtual bool fNombresRecuperados() const = 0;
};

// Call once the root, its catalogue and the key map are there, before the list is first loaded:
// resolves an unfinished correction (with its message), then puts E, W (into teclas) and the menu
// entries on the window.
std::unique_ptr<DateCommandsWiring> installDateCommands(
    frmMain& window, Platform& platform, CatalogueFile& datos, CommandTable& teclas);

} // namespace lumetra
