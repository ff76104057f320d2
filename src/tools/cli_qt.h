// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lumetra-cli subcommands built on the catalogue core (QtCore). They live in modules the
// executable loads only when one of them is asked for: lumetra-cli-nucleo.so, and
// lumetra-cli-miniaturas.so for `miniaturas`, which needs QtGui and FFmpeg as well.

#include "tools/cli.h"

#include <QString>
#include <optional>

using lumetra::cli::CommandLine;

int fCliEscanear(const CommandLine& line); // escanear RAIZ [SALIDA|-]
int fCliConflictos(const CommandLine& line); // conflictos RAIZ
int fCliCorregir(const CommandLine& line); // corregir --raiz RAIZ (--fecha F | --desde exif|nombre) ...
int fCliDeshacer(const CommandLine& line); // deshacer RAIZ
int fCliNombres(const CommandLine& line); // nombres RAIZ [--aplicar]
int fCliMiniaturas(const CommandLine& line); // miniaturas [--tamano 66|100|133] RAIZ | FICHERO...
int fCliFiltrar(const CommandLine& line); // filtrar RAIZ [--desde D] [--hasta D] [--texto T] [--modo M]...
int fCliBaul(const CommandLine& line); // baul [--vaciar] [FICHERO...]

namespace lumetra::cli {

// Walks the tree of root again into its catalogue, when it has one (after names were changed, which
// the catalogue's rewrite does not follow); false when the walk failed, having said why.
bool fRecorrerDeNuevo(const QString& root);

// An argument that is text (a date, search terms), decoded as the system's file names are.
QString argText(std::string_view arg);

// A file or folder named on the command line, as the core takes it: made absolute against the
// current folder (".." left for the caller to clean or not), so that the catalogue's full paths hold. A
// QString carries a name only when its bytes are UTF-8: any other name would come back from it as the bytes
// of another file (X\xFF.JPG as X\xEF\xBF\xBD.JPG). So when the argument, or the current folder a relative
// one hangs from, is not UTF-8, the name is refused with its message on standard error and no value comes
// back: the caller skips that file (status 1) or cannot run (status 2).
std::optional<QString> argPath(std::string_view arg);

// The messages of cli.h for Qt texts and paths.
void message(const QString& text);
void pathMessage(const QString& path, const QString& text);
// errorMessage for a failure reported by the core: its own refusals (another Lumetra changing the
// folder, a root that cannot be written, a file that is not a regular one) in their words, not as the
// errno they carry.
void coreError(const SysError& error, const QString& what = {});

} // namespace lumetra::cli

// --formatos todos|jpg when given, else what the root's Lumetra.ini says (FORMATOS): whether the photos
// of a root's list include HEIC, HEIF, JPEG, JPE, PNG and WEBP. No value for another word, whose usage
// error is then said.
std::optional<bool> fFormatosDe(const CommandLine& line, const QString& strRaiz);
