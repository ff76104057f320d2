// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by lumetra-cli and its modules.
#include "cli.h"

#include "SysError.h"
#include "TextCodec.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

void fUso()
{
    std::fputs("uso: lumetra-cli escanear RAIZ [SALIDA]\n"
               "     lumetra-cli exif [--json] FICHERO...\n"
               "     lumetra-cli fechas FICHERO...\n"
               "     lumetra-cli conflictos [--formatos todos|jpg] RAIZ\n"
               "     lumetra-cli filtrar RAIZ [--desde DDMMYY] [--hasta DDMMYY] [--texto T] [--modo "
               "and|or|nor] [--carpeta]\n"
               "                         [--formatos todos|jpg]\n"
               "     lumetra-cli corregir --raiz RAIZ (--fecha FECHA | --desde exif|nombre)\n"
               "                          [--solo-fecha] [--aplicar] FICHERO...\n"
               "     lumetra-cli deshacer RAIZ\n"
               "     lumetra-cli miniaturas [--tamano 66|100|133] [--formatos todos|jpg] RAIZ | FICHERO...\n"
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
    // The system's description in the user's language, as in the window's messages. Only a failure
    // needs the locale, so a run that succeeds never loads it.
    std::setlocale(LC_ALL, "");
    const std::string linea = "lumetra-cli: " + std::to_string(g_outErrno) + ": "
        + SysError {g_outErrno, {}, {}}.description() + '\n';
    std::fwrite(linea.data(), 1, linea.size(), stderr);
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

std::string_view pathAsText(std::string_view path, std::string& scratch)
{
    if (text::isValidUtf8(path))
        return path;
    scratch.clear();
    while (!path.empty()) {
        const size_t n = text::utf8SequenceLength(path);
        if (n == 0) {
            scratch += "\xEF\xBF\xBD";
            path.remove_prefix(1);
        } else {
            scratch.append(path.data(), n);
            path.remove_prefix(n);
        }
    }
    return scratch;
}

} // namespace lumetra::cli

int lumetra_cli_close_output(int status)
{
    return lumetra::cli::closeOut(status);
}
