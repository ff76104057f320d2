// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one image-size limit of the program and the memory budget of the decodes running at once.
// The window and lumetra-cli's thumbnail module both apply the same limit, so a photo one of them
// can show is never a stored failure of the other.

#include <QSize>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace lumetra {

// Megabytes QImageReader may allocate for one picture.
constexpr int kImageAllocationLimitMb = 512;
// Sets QImageReader's process-wide limit; called once where QtGui is first used.
void applyImageLimits();

// Bytes a JPEG decode at 1/denominator scale may hold at its peak, from its frame header (its
// coefficient count). libjpeg keeps every DCT coefficient of a progressive file (2 bytes each)
// whatever the scale; a baseline decode holds little more than its output.
std::int64_t estimateJpegDecodeBytes(
    QSize stored, std::int64_t coefficients, bool progressive, int denominator);

// Bytes a HEIF decode of a picture of this (upright) size holds at its peak, from its size property
// alone: the decoded planes (16 bits a sample above 8 bits), the interleaved output, and a 32-bit copy
// when the caller converts or scales it.
std::int64_t estimateHeifDecodeBytes(QSize size, int bitsPerPixel, bool alpha);

// What the decodes running at once in this process may hold: the smaller of a quarter of the RAM and
// 3 GB. acquire() waits until the bytes are free and returns false, at once, for a request larger than
// the whole budget (that decode would not fit even alone).
class DecodeBudget {
public:
    static DecodeBudget& instance();
    explicit DecodeBudget(std::int64_t total);
    std::int64_t total() const { return m_total; }
    // Only while no decode holds any of it.
    void setTotal(std::int64_t total) { m_total = total; }
    bool acquire(std::int64_t bytes);
    // acquire() without the wait: false when the bytes are not free now (work that can be dropped,
    // such as a decode ahead of need, takes this way and never holds up one that is needed).
    bool tryAcquire(std::int64_t bytes);
    void release(std::int64_t bytes);
    // Callers of acquire() blocked now until enough bytes are given back.
    int waiting() const { return m_waiting.load(); }

    // Holds bytes of the budget for a scope.
    class Lease {
    public:
        Lease(DecodeBudget& budget, std::int64_t bytes)
            : m_budget(budget)
            , m_bytes(bytes)
            , m_ok(budget.acquire(bytes))
        {
        }
        ~Lease()
        {
            if (m_ok)
                m_budget.release(m_bytes);
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        bool ok() const { return m_ok; }

    private:
        DecodeBudget& m_budget;
        std::int64_t m_bytes;
        bool m_ok;
    };

private:
    std::int64_t m_total;
    std::int64_t m_used = 0;
    std::atomic<int> m_waiting {0};
    std::mutex m_mutex;
    std::condition_variable m_freed;
};

} // namespace lumetra
