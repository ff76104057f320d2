// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the three programs print for --version, in the GNU form: the program, the package and its
// version on the first line, then the licence.

#include <string>
#include <string_view>

namespace lumetra {

// "lumetra-cli (Lumetra) 1.3.0\n" and the licence lines, each ending in "\n".
std::string versionText(std::string_view program);

} // namespace lumetra
