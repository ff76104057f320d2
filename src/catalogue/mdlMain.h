// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Program-wide start-up helpers: the root folder, the write test and the date-format check. Pure
// functions of their inputs, so start-up can be tested without a window.

#include "base/Result.h"

#include <QString>
#include <QStringList>

namespace lumetra {

// The text the critical message shows when the short-date pattern is not day/month/four-digit year.
inline constexpr const char* kMsgFormatoFecha
    = "Para que el programa funcione correctamente el formato de la fecha debe ser 'dd/MM/yyyy'.";
inline constexpr const char* kMsgRutaNoValida = "Ruta no válida.";
// The caption set at load time.
inline constexpr const char* kTituloPrograma = "Lumetra 1.3";

// The path with a "/" appended unless it already ends with one.
QString fRutaBarra(const QString& pstrRuta);

// The root folder from the command line: the arguments after the program name are joined by single
// blanks; when that text begins with "___" the rest (untrimmed, quotes kept) is the root, otherwise
// the program's folder is. A relative root is made absolute against the current folder (lexically:
// "." and ".." are resolved, links are not). The result ends with "/"; it is empty when nothing
// follows the underscores.
QString fElegirRaiz(const QStringList& pArgumentos, const QString& pstrCarpetaPrograma);

// True when the path names an existing folder (a file, a missing or an empty path is not valid).
bool fCarpetaValida(const QString& pstrRuta);

// True when the pattern, upper-cased, is exactly "DD/MM/YYYY".
bool fComprobarFormatoFecha(const QString& pstrPatron);

// Whether a file can be created in the folder. A "prueba_escritura.txt" already there is left
// alone: the test then creates and deletes a file with a fresh unique name instead.
bool fPermisoEscritura(const QString& pstrRuta);

} // namespace lumetra
