// Shared by lumetra-cli and its thumbnail module.
#include "cli.h"

#include "ErrorText.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

void fUso()
{
    std::fputs("uso: lumetra-cli escanear RAIZ [SALIDA]\n"
               "     lumetra-cli exif [--json] FICHERO...\n"
               "     lumetra-cli fechas FICHERO...\n"
               "     lumetra-cli conflictos RAIZ\n"
               "     lumetra-cli filtrar RAIZ [--desde DDMMYY] [--hasta DDMMYY] [--texto T] [--modo "
               "and|or|nor] [--carpeta]\n"
               "     lumetra-cli corregir --raiz RAIZ (--fecha FECHA | --desde exif|nombre)\n"
               "                          [--solo-fecha] [--aplicar] FICHERO...\n"
               "     lumetra-cli deshacer RAIZ\n"
               "     lumetra-cli miniaturas [--tamano 66|100|133] RAIZ | FICHERO...\n"
               "     lumetra-cli baul [--vaciar] [FICHERO...]\n",
        stderr);
}

bool fEsTerminal(int fd)
{
    return isatty(fd) == 1;
}

namespace lumetra::cli {

namespace {

// The first error of standard output; 0 while none. stdio drops its buffer when a write fails, so a
// later flush no longer sees the error: it is kept here.
int g_outErrno = 0;

void fail(int errnum)
{
    if (g_outErrno == 0)
        g_outErrno = errnum != 0 ? errnum : EIO;
}

} // namespace

bool writeOut(std::string_view bytes)
{
    if (g_outErrno != 0)
        return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        fail(errno);
        return false;
    }
    return true;
}

bool flushOut()
{
    if (g_outErrno != 0)
        return false;
    errno = 0;
    if (std::fflush(stdout) != 0) {
        fail(errno);
        return false;
    }
    return true;
}

bool outFailed()
{
    return g_outErrno != 0;
}

int closeOut(int status)
{
    flushOut();
    // Writes made around writeOut leave their mark on the stream alone.
    if (std::ferror(stdout))
        fail(EIO);
    errno = 0;
    if (std::fclose(stdout) != 0)
        fail(errno);
    if (g_outErrno == 0)
        return status;
    const QByteArray linea = "lumetra-cli: " + fTextoError(g_outErrno).toLocal8Bit() + '\n';
    std::fwrite(linea.constData(), 1, size_t(linea.size()), stderr);
    return kExitCouldNotRun;
}

void holdStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() takes the lowest free descriptor, which is this one. Standard output gets a
        // read-only one, so that writes to it fail (EBADF) and are reported.
        const int flags = fd == STDERR_FILENO ? O_WRONLY : O_RDONLY;
        if (open("/dev/null", flags | O_NOCTTY) != fd)
            _exit(kExitCouldNotRun);
    }
}

} // namespace lumetra::cli

int lumetra_cli_close_output(int status)
{
    return lumetra::cli::closeOut(status);
}
