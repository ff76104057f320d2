// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by lumetra-cli and its modules.
#include "tools/cli.h"

#include "base/SysError.h"
#include "base/TextCodec.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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
    // The system's description in the user's language, as in the window's messages (the modules'
    // Qt has set the locale already). Only a failure needs it, so a run that succeeds never loads it.
    std::setlocale(LC_ALL, "");
    errorMessage(SysError {g_outErrno, "write", {}}, "error de escritura en la salida estándar");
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

std::string messageLine(std::string_view path, std::string_view text)
{
    std::string line = "lumetra-cli: ";
    if (!path.empty()) {
        text::appendEscapedPath(line, path);
        line += ": ";
    }
    // "\r\n", "\n" or "\r" alike become one space.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            line += ' ';
        } else {
            line += text[i];
        }
    }
    line += '\n';
    return line;
}

void pathMessage(std::string_view path, std::string_view text)
{
    flushOut();
    const std::string line = messageLine(path, text);
    (void)!std::fwrite(line.data(), 1, line.size(), stderr);
}

void message(std::string_view text)
{
    pathMessage({}, text);
}

void errorMessage(const SysError& error, std::string_view what)
{
    std::string text(what);
    if (!text.empty())
        text += ": ";
    text += error.description();
    pathMessage(error.path, text);
}

} // namespace lumetra::cli

int lumetra_cli_close_output(int status)
{
    return lumetra::cli::closeOut(status);
}
