// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProgramVersion.h"

namespace lumetra {

// Builds the banner by appending one literal, into which the compiler joins the string macro
// LUMETRA_VERSION, to a copy of the caller's program name.
std::string versionText(std::string_view program)
{
    std::string s(program);
    s += " (Lumetra) " LUMETRA_VERSION "\n"
         "Licencia GPLv3+: GNU GPL versión 3 o posterior <https://gnu.org/licenses/gpl.html>.\n"
         "Esto es software libre: puede modificarlo y redistribuirlo.\n"
         "No hay NINGUNA GARANTÍA, hasta donde permite la ley.\n";
    return s;
}

} // namespace lumetra
