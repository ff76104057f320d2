// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options lumetra answers on its own: --help and --version as the first argument print on
// standard output and end the program before any window (or display) is needed. Every other
// command line goes to the window, which reads "___FOLDER" and ignores the rest.

#include <optional>

namespace lumetra {

// The exit status when the command line was one of these options; no value otherwise.
std::optional<int> answerStartOptions(int argc, char** argv);

} // namespace lumetra
