// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four tick commands at the end of the "Opciones" menu.

#include <QStringList>

namespace lumetra {

class NavigationHost;

// mnuSeleccion captions, by index.
QStringList fTextosSeleccion();

// Selection command i: 0 tick every row, 1 tick the rows of the thumbnail page drawn last (also
// while the full view is shown), 2 untick every row, 3 reverse every tick. Then the current row is
// shown again so the thumbnails' colours follow. Nothing on an empty list.
void fSeleccion(NavigationHost& host, int i);

} // namespace lumetra
