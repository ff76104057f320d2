// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts (the standard buttons of every message box, the folder chooser) in Spanish, like every
// other text of the program.

namespace lumetra {

// Installs Qt's Spanish translation into the running application, whatever the user's locale says,
// since the whole program speaks Spanish. False when there is no application yet or the translation is
// not installed on this system: Qt's texts then stay in English.
bool installQtSpanish();

} // namespace lumetra
