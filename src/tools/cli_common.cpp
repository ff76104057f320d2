// Shared by lumetra-cli and its thumbnail module.
#include "cli.h"

#include <cstdio>
#include <unistd.h>

void fUso()
{
    std::fputs("uso: lumetra-cli escanear RAIZ [SALIDA]\n"
               "     lumetra-cli exif [--json] FICHERO...\n"
               "     lumetra-cli fechas FICHERO...\n"
               "     lumetra-cli conflictos RAIZ\n"
               "     lumetra-cli corregir --raiz RAIZ (--fecha \"dd/MM/yyyy[ HH:mm[:ss]]\" | --desde exif|nombre)\n"
               "                          [--solo-fecha] [--aplicar] FICHERO...\n"
               "     lumetra-cli deshacer RAIZ\n"
               "     lumetra-cli miniaturas [--tamano 66|100|133] RAIZ | FICHERO...\n",
               stderr);
}

bool fEsTerminal(int fd) { return isatty(fd) == 1; }
