// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one form for a system error on a file: the error's number, ": ", the system's
// description, then a line break and the file's path. Every window and lumetra-cli build their
// messages with it, so the scan, the catalogue, the copies and the date correction all read alike.

#include "SysError.h"

#include <QString>

namespace lumetra {

// "13: Permission denied" + "\r\n" + path; without the second line when the error names no file.
QString fTextoError(const SysError& error);
// "13: Permission denied": the number and the description alone.
QString fTextoError(int intErrno);

} // namespace lumetra
