// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The imaging code's optional modules (the video decoder, the HEIF decoder), whose libraries the
// window must not load at start: one of them found and its entry point looked up.

namespace lumetra {

// The entry point `symbol` of the module named `name`: beside the program or module holding this
// code, then where an installation puts it (LUMETRA_VIDEO_RELDIR below that folder), then where the
// build made it (`built`). Null when none loads or none has the symbol. A module loaded is never
// unloaded, since pictures it made may outlive any call.
void* loadModuleEntry(const char* name, const char* built, const char* symbol);

} // namespace lumetra
