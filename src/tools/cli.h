// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// lumetra-cli: what the executable and its modules share. Standard library only: the executable
// runs the commands that only read files (`exif`, `fechas`) without loading Qt, and loads a module
// for the others (cli_qt.h).
//
// Every subcommand takes its command line (CommandLine.h) and returns the exit status, one rule for
// all: 0 when everything was done, 1 when the command ran but some file failed or was skipped, 2 when
// it could not run at all (a bad argument, a missing root, an output it could not write).

#include "tools/CommandLine.h"

#include <string>
#include <string_view>

namespace lumetra {
struct SysError;
}

int fCliExif(const lumetra::cli::CommandLine& line); // exif [--json] FICHERO...
int fCliFechas(const lumetra::cli::CommandLine& line); // fechas FICHERO...

// The three exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitCouldNotRun = 2;

bool fEsTerminal(int fd);

namespace lumetra::cli {

// Standard output, checked. Every write of a subcommand goes through writeOut, which returns false
// once standard output has failed (the first error is kept, later writes are dropped), so a long run
// can stop early. flushOut pushes what is buffered (before a message on standard error that must
// follow it). closeOut, once at the end, flushes and closes standard output, reports the first
// failure on standard error, and returns 2 if there was one, otherwise status.
bool writeOut(std::string_view bytes);
bool flushOut();
bool outFailed();
int closeOut(int status);

// Makes sure descriptors 0, 1 and 2 are open before anything else opens a file: a file opened onto a
// closed descriptor 1 would receive the output. A closed standard output is held by a descriptor
// that refuses writes, so the output's loss is reported instead of going unseen.
void holdStandardDescriptors();

// Messages on standard error, one line each, always in one form: "lumetra-cli: PATH: text" about a
// file, "lumetra-cli: text" otherwise. The path's bytes are escaped (text::appendEscapedPath) and
// the text's line breaks become spaces, so that a message is one line whatever it holds.
// messageLine makes the line (with its "\n"); message and pathMessage first flush standard output, so
// that a message follows the results it concerns, then write it.
std::string messageLine(std::string_view path, std::string_view text);
void message(std::string_view text);
void pathMessage(std::string_view path, std::string_view text);
// A system error: its file, what (when given) and the system's description in the user's language.
void errorMessage(const SysError& error, std::string_view what = {});

// The refusal of a name that is not UTF-8: the program cannot carry it exactly, and a text that only
// looks like it would name another file.
inline constexpr std::string_view kNotUtf8
    = "el nombre no es UTF-8 válido; se deja sin tocar para no confundirlo con otro archivo";

} // namespace lumetra::cli

// Each module keeps its own copy of the output state; the executable closes standard output through
// this entry of the module that ran the command.
extern "C" __attribute__((visibility("default"))) int lumetra_cli_close_output(int status);
