// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window as the moving and filtering commands see it, and the one call that installs them
// on it: the window keeps the returned object for as long as it lives.

#include "commands/NavigationCommands.h"

#include <memory>

namespace lumetra {

class frmMain;
class Platform;

std::unique_ptr<NavigationCommands> installNavigation(frmMain& ventana, Platform& platform);

} // namespace lumetra
