// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// lumetra-cli: what the executable and its modules share. Standard library only: the executable
// runs the commands that only read files (`exif`, `fechas`) without loading Qt, and loads a module
// for the others (cli_qt.h).
//
// Every subcommand takes the arguments after its own name and returns the exit status, one rule for
// all: 0 when everything was done, 1 when the command ran but some file failed or was skipped, 2 when
// it could not run at all (a bad argument, a missing root, an output it could not write).

#include <span>
#include <string>
#include <string_view>

// The arguments after the subcommand's name, as the system handed them over.
using CliArgs = std::span<char* const>;

int fCliExif(CliArgs args); // exif [--json] FICHERO...
int fCliFechas(CliArgs args); // fechas FICHERO...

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

// A path as UTF-8 text, for the JSON outputs: file names are bytes. A valid UTF-8 name is returned as
// it is; any other is written into scratch with each byte that belongs to no valid sequence read
// as U+FFFD, and scratch is returned.
std::string_view pathAsText(std::string_view path, std::string& scratch);

} // namespace lumetra::cli

// Each module keeps its own copy of the output state; the executable closes standard output through
// this entry of the module that ran the command.
extern "C" __attribute__((visibility("default"))) int lumetra_cli_close_output(int status);
