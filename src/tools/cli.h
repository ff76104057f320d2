#pragma once
// lumetra-cli subcommands. Each takes the arguments after its own name and returns the exit
// status: 0 when the command ran, 1 when a named file could not be read, 2 for a usage error.

#include <QStringList>

int fCliEscanear(const QStringList& args);   // escanear RAIZ [SALIDA]
int fCliExif(const QStringList& args);       // exif [--json] FICHERO...
int fCliFechas(const QStringList& args);     // fechas FICHERO...
int fCliConflictos(const QStringList& args); // conflictos RAIZ
int fCliCorregir(const QStringList& args);   // corregir --raiz RAIZ (--fecha F | --desde exif|nombre) ...
int fCliDeshacer(const QStringList& args);   // deshacer RAIZ
int fCliMiniaturas(const QStringList& args); // miniaturas [--tamano 66|100|133] RAIZ | FICHERO...

// Shared by the subcommands.
void fUso();                                  // prints the usage text to standard error
bool fEsTerminal(int fd);
