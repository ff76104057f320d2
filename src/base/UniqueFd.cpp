// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/UniqueFd.h"

#include <unistd.h>

namespace lumetra {

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool UniqueFd::close()
{
    if (m_fd < 0)
        return true;
    // No retry on EINTR: Linux has released the descriptor already.
    return ::close(std::exchange(m_fd, -1)) == 0;
}

} // namespace lumetra
