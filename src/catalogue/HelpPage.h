// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's help: a small HTML page written afresh into the root folder on each request, one
// heading or paragraph a line, every line ending with CR LF, in UTF-8 and declared so.

#include "base/Result.h"

#include <QByteArray>
#include <QString>

namespace lumetra {

// "Ayuda_Lumetra.htm".
inline constexpr const char* kAyudaArchivo = "Ayuda_Lumetra.htm";

// One line of the page: the trimmed text and "<br><br>" ("<br>" with pbolSalto), in "<b>" with
// pbolNegrita, then in "<u>" with pbolSubrayado. Without the line end.
QString fEscribirAyuda(
    const QString& pstrTexto, bool pbolNegrita = false, bool pbolSubrayado = false, bool pbolSalto = false);

// The whole page, lines joined and ended by CR LF, as UTF-8.
QByteArray helpPageBytes();

// Writes the page as pstrRuta + "Ayuda_Lumetra.htm" (pstrRuta ends with "/"), replacing an older
// one, read-only or not, through a temporary file. A folder or a link of that name is an error and
// stays as it is.
Status writeHelpPage(const QString& pstrRuta);

} // namespace lumetra
