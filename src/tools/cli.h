#pragma once
// lumetra-cli subcommands. Each takes the arguments after its own name and returns the exit status,
// one rule for all: 0 when everything was done, 1 when the command ran but some file failed or was
// skipped, 2 when it could not run at all (a bad argument, a missing root, an output it could not
// write).

#include <QStringList>
#include <string_view>

int fCliEscanear(const QStringList& args); // escanear RAIZ [SALIDA]
int fCliExif(const QStringList& args); // exif [--json] FICHERO...
int fCliFechas(const QStringList& args); // fechas FICHERO...
int fCliConflictos(const QStringList& args); // conflictos RAIZ
int fCliCorregir(const QStringList& args); // corregir --raiz RAIZ (--fecha F | --desde exif|nombre) ...
int fCliDeshacer(const QStringList& args); // deshacer RAIZ
int fCliMiniaturas(const QStringList& args); // miniaturas [--tamano 66|100|133] RAIZ | FICHERO...
int fCliFiltrar(const QStringList& args); // filtrar RAIZ [--desde D] [--hasta D] [--texto T] [--modo M]...
int fCliBaul(const QStringList& args); // baul [--vaciar] [FICHERO...]

// The three exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitCouldNotRun = 2;

// Shared by the subcommands.
void fUso(); // prints the usage text to standard error
bool fEsTerminal(int fd);

namespace lumetra::cli {

// Standard output, checked. Every write of a subcommand goes through writeOut, which returns false
// once standard output has failed (the first error is kept, later writes are dropped), so a long run
// can stop early. flushOut pushes what is buffered (before a message on standard error that must
// follow it). closeOut, once at the end, flushes and closes standard output, reports the first
// failure on standard error as "lumetra-cli: " and the error, and returns 2 if there was one,
// otherwise status.
bool writeOut(std::string_view bytes);
bool flushOut();
bool outFailed();
int closeOut(int status);

// Makes sure descriptors 0, 1 and 2 are open before anything else opens a file: a file opened onto a
// closed descriptor 1 would receive the output. A closed standard output is held by a descriptor
// that refuses writes, so the output's loss is reported instead of going unseen.
void holdStandardDescriptors();

} // namespace lumetra::cli

// The thumbnail module keeps its own copy of the output state; the executable closes standard
// output through this entry of the module after a `miniaturas` run.
extern "C" __attribute__((visibility("default"))) int lumetra_cli_close_output(int status);
