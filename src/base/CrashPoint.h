// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Named points in the code that writes the user's files, where a test can have the process killed
// (SIGKILL, as a crash or a power cut would stop it) to prove that every file is whole afterwards.
// Set LUMETRA_KILL_AT=<name> or <name>:<n> (the n-th time the point is reached, from 1) in the
// environment of a child process; unset, a point costs one getenv. LUMETRA_STOP_AT, of the same form,
// stops the process there instead (SIGSTOP) until it is sent SIGCONT, so that a test can run another
// program while this one is half-way, holding what it holds.

namespace lumetra {

void crashPoint(const char* name);

} // namespace lumetra
