// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one form for a system error on a file: the error's number, ": ", the system's
// description, then a line break and the file's path. Every window and lumetra-cli build their
// messages with it, so the scan, the catalogue, the copies and the date correction all read alike.
// A few refusals are the program's own, not the system's: their SysError carries one of the
// operations below and reads as a sentence of its own.

#include "base/SysError.h"

#include <QString>

namespace lumetra {

// Another writer holds the root's lock (EWOULDBLOCK): "Otra ventana u orden de Lumetra está cambiando
// esta carpeta.", the folder on the next line.
inline constexpr const char* kOpCarpetaOcupada = "root-lock";
// The root folder cannot be written (errnum says why): "No se puede escribir en la carpeta raíz".
inline constexpr const char* kOpRaizSinEscritura = "root-write";
// A file given to a command of a root that does not lie inside it.
inline constexpr const char* kOpFueraDeRaiz = "outside-root";
// Not a regular file (a folder, a link, a FIFO, a device): never opened.
inline constexpr const char* kOpNoRegular = "not-regular";

// "13: Permission denied" + "\r\n" + path; without the second line when the error names no file.
QString fTextoError(const SysError& error);
// "13: Permission denied": the number and the description alone.
QString fTextoError(int intErrno);
// The error without its path: fTextoError(errnum), or the sentence of one of the program's own
// refusals ("no es un fichero normal").
QString fTextoMotivo(const SysError& error);

} // namespace lumetra
