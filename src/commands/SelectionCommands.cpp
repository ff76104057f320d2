// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/SelectionCommands.h"

#include "commands/NavigationHost.h"
#include "viewer/ListContext.h"

namespace lumetra {

// Supplies the captions of the four tick commands and runs one by index, in a loop over the whole
// list or, for the page command, over part of it.
QStringList fTextosSeleccion()
{
    return {QStringLiteral("Seleccionar Todo"), QStringLiteral("Seleccionar Pantalla"),
        QStringLiteral("Deseleccionar Todo"), QStringLiteral("Invertir Selección")};
}

void fSeleccion(NavigationHost& host, int i)
{
    const qint64 lngFilas = host.list().rowCount();
    if (lngFilas == 0 || i < 0 || i > 3)
        return;
    qint64 a = 0;
    qint64 b = lngFilas - 1;
    if (i == 1) {
        const auto pagina = host.pageRows();
        if (!pagina) {
            // Without a page the end lies before the first row, so the loop does nothing.
            b = -1;
        } else {
            // The page may have been drawn before a filter shortened the list.
            a = pagina->first;
            b = qMin(pagina->second, lngFilas - 1);
        }
    }
    // A page of rows 40 to 59 on a list cut to 30 gives 40 to 29 and ticks nothing.
    for (qint64 r = qMax<qint64>(a, 0); r <= b; ++r) {
        switch (i) {
        case 0:
        case 1:
            host.list().setTicked(r, true);
            break;
        case 2:
            host.list().setTicked(r, false);
            break;
        default:
            host.list().setTicked(r, !host.list().isTicked(r));
            break;
        }
    }
    host.list().showRow(host.list().currentRow(), false, true);
}

} // namespace lumetra
