// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ImageLimits.h"

#include <QImageReader>

#include <algorithm>
#include <unistd.h>

namespace lumetra {

// Bounds what picture decoding may hold: a per-picture cap handed to Qt's reader, arithmetic
// estimates of a decode's peak bytes, and a process-wide counter those bytes are drawn from. A
// caller takes its estimate from the budget, decodes, then releases the same number; real memory
// use is not measured.
void applyImageLimits()
{
    QImageReader::setAllocationLimit(kImageAllocationLimitMb);
}

std::int64_t estimateJpegDecodeBytes(
    QSize stored, std::int64_t coefficients, bool progressive, int denominator)
{
    if (stored.isEmpty())
        return 0;
    const std::int64_t w = stored.width(), h = stored.height();
    const std::int64_t d = std::max(1, denominator);
    // Output in 32-bit pixels at the scale asked, plus Qt's copy on conversion.
    std::int64_t bytes = 2 * ((w + d - 1) / d) * ((h + d - 1) / d) * 4;
    // For 4000 x 3000 at 1/8 the output part is 2 * 500 * 375 * 4 = 1,500,000 bytes; a progressive
    // file of unknown sampling adds 72,000,000.
    if (progressive)
        bytes += 2 * (coefficients > 0 ? coefficients : 3 * w * h); // unknown sampling: the worst case
    return bytes;
}

std::int64_t estimateHeifDecodeBytes(QSize size, int bitsPerPixel, bool alpha)
{
    if (size.isEmpty())
        return 0;
    const std::int64_t px = std::int64_t(size.width()) * size.height();
    const std::int64_t muestra = bitsPerPixel > 8 ? 2 : 1;
    // Planes as decoded (4:4:4 at worst, alpha a plane of its own), then the output and the copy.
    return px * (3 * muestra + (alpha ? muestra : 0) + (alpha ? 4 : 3) + 4);
}

DecodeBudget& DecodeBudget::instance()
{
    static DecodeBudget budget([] {
        const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
        // sysconf gives -1 on failure; 4 GiB of RAM is then assumed, so the budget becomes 1 GiB.
        const std::int64_t ram = pages > 0 && size > 0 ? std::int64_t(pages) * size : std::int64_t(4) << 30;
        return std::min(ram / 4, std::int64_t(3) << 30);
    }());
    return budget;
}

DecodeBudget::DecodeBudget(std::int64_t total)
    : m_total(total)
{
}

bool DecodeBudget::acquire(std::int64_t bytes)
{
    // Refused before waiting, since no release could ever make room for it.
    if (bytes > m_total)
        return false;
    std::unique_lock lock(m_mutex);
    if (m_used + bytes > m_total) {
        ++m_waiting;
        m_freed.wait(lock, [&] { return m_used + bytes <= m_total; });
        --m_waiting;
    }
    m_used += bytes;
    return true;
}

bool DecodeBudget::tryAcquire(std::int64_t bytes)
{
    std::lock_guard lock(m_mutex);
    if (bytes > m_total || m_used + bytes > m_total)
        return false;
    m_used += bytes;
    return true;
}

void DecodeBudget::release(std::int64_t bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_used -= bytes;
    }
    // Waiters need different amounts, so all wake and each tests its own request again.
    m_freed.notify_all();
}

} // namespace lumetra
