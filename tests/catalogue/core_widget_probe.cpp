// SPDX-License-Identifier: GPL-3.0-or-later
// Must not compile: the catalogue core offers no widget headers.
#include "catalogue/CatalogueModel.h"
#include <QWidget>

int fSonda()
{
    return sizeof(QWidget);
}
