// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SysError.h"

#include <cerrno>
#include <cstring>

namespace lumetra {

std::string SysError::description() const
{
    char buffer[256];
    // The GNU strerror_r returns its text, which may or may not live in the buffer.
    return ::strerror_r(errnum, buffer, sizeof buffer);
}

SysError lastError(std::string operation, std::string path)
{
    return SysError {errno, std::move(operation), std::move(path)};
}

} // namespace lumetra
