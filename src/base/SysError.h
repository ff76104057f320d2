// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What went wrong in a system call on a file: the error number, the operation and the path. Every
// layer below the window returns one of these; the window turns it into the user's message.

#include <string>
#include <utility>

namespace lumetra {

struct SysError {
    int errnum = 0;
    std::string operation; // "open", "write", "rename"...
    std::string path;

    // The system's description of errnum ("No space left on device").
    std::string description() const;
};

// The error number of the calling thread's last failure, with what was being done and to which file.
SysError lastError(std::string operation, std::string path);

} // namespace lumetra
