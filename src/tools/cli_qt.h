// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lumetra-cli subcommands built on the catalogue core (QtCore). They live in modules the
// executable loads only when one of them is asked for: lumetra-cli-nucleo.so, and
// lumetra-cli-miniaturas.so for `miniaturas`, which needs QtGui and FFmpeg as well.

#include "cli.h"

#include <QStringList>
#include <optional>

int fCliEscanear(const QStringList& args); // escanear RAIZ [SALIDA]
int fCliConflictos(const QStringList& args); // conflictos RAIZ
int fCliCorregir(const QStringList& args); // corregir --raiz RAIZ (--fecha F | --desde exif|nombre) ...
int fCliDeshacer(const QStringList& args); // deshacer RAIZ
int fCliMiniaturas(const QStringList& args); // miniaturas [--tamano 66|100|133] RAIZ | FICHERO...
int fCliFiltrar(const QStringList& args); // filtrar RAIZ [--desde D] [--hasta D] [--texto T] [--modo M]...
int fCliBaul(const QStringList& args); // baul [--vaciar] [FICHERO...]

// --formatos todos|jpg, taken out of args wherever it stands: whether the photos of a root's list
// include HEIC, HEIF, JPEG, JPE, PNG and WEBP. False for a missing or unknown value.
bool fTomarFormatos(QStringList& args, std::optional<bool>& elegido);
// What was chosen, or else what the root's Lumetra.ini says (FORMATOS).
bool fFormatosDe(const std::optional<bool>& elegido, const QString& strRaiz);
