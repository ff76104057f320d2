// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// lumetra-cli's command line, read once by the executable for every subcommand, in the GNU way:
// long options anywhere before "--" (as "--name value" or "--name=value"), "--" ends them, "-" alone is
// an argument; "--help" and "--version" print on standard output and end the run with status 0; a
// bad command line is one message on standard error and status 2. Standard library only.

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra::cli {

// Where a subcommand's code lives (the modules are loaded only for their own commands).
enum class Module { Executable, Core, Thumbnails };

struct OptionSpec {
    std::string_view name; // "--raiz"
    bool takesValue = false;
};

struct Subcommand {
    std::string_view name;
    Module module;
    std::string_view synopsis; // after "lumetra-cli ", one usage per line
    std::string_view help; // what --help adds below the synopsis
    std::span<const OptionSpec> options;
    int minArgs = 0; // the arguments that are not options
    int maxArgs = -1; // -1: no limit
};

std::span<const Subcommand> subcommands();

// One run's command line, its options in the order given, its other arguments in order. The views
// point into argv, which lives as long as the process.
struct CommandLine {
    const Subcommand* sub = nullptr;
    std::vector<std::pair<std::string_view, std::string_view>> options; // name, value ("" for a flag)
    std::vector<std::string_view> args;

    bool has(std::string_view name) const;
    // The value given last for that option.
    std::optional<std::string_view> value(std::string_view name) const;
};

// Reads argv. No value when the run ends here: a --help or --version printed (status 0) or a command
// line refused with its message (status 2); status says which.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, int& status);

// A command line the subcommand's own rules refuse (a missing or a wrong value): the message
// "lumetra-cli: SUB: problem (véase 'lumetra-cli SUB --help')". Returns 2.
int usageError(const Subcommand& sub, std::string_view problem);

} // namespace lumetra::cli
