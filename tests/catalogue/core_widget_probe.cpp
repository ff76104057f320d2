// Must not compile: the catalogue core offers no widget headers.
#include "clsListaFotos.h"
#include <QWidget>

int fSonda()
{
    return sizeof(QWidget);
}
