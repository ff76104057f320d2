// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif/ExifSource.h"

#include "base/FileIo.h"

#include <algorithm>
#include <cstring>

namespace lumetra {

namespace {

// A read that ends this far past the prefix goes straight to the file instead of growing the prefix,
// so a TIFF whose IFD sits at the end of a large file does not read everything in between.
constexpr uint64_t kGrowReach = 1024 * 1024;
// Growth is rounded up to whole blocks of this size.
constexpr uint64_t kGrowStep = 16 * 1024;
// A prefix buffer up to this size is kept for the next file read on the same thread.
constexpr uint64_t kKeep = 256 * 1024;

struct SpareBuffer {
    std::unique_ptr<char[]> buf;
    uint64_t capacity = 0;
};
thread_local SpareBuffer tSpare;

} // namespace

// The bytes read at off, up to n: fewer at the end of the file, none on a read error (the reader then
// sees a file that ends there, which its callers report as unreadable or as no EXIF).
uint64_t ExifSource::readAt(char* dst, uint64_t n, uint64_t off)
{
    const Result<size_t> got
        = fileio::preadAll(m_fd, dst, static_cast<size_t>(n), static_cast<off_t>(off), {});
    if (!got) {
        if (!m_errnum)
            m_errnum = got.error().errnum;
        return 0;
    }
    return *got;
}

ExifSource::ExifSource(std::string_view bytes)
    : m_data(bytes.data())
    , m_loaded(bytes.size())
    , m_size(bytes.size())
{
}

ExifSource::ExifSource(int fd, uint64_t size)
    : ExifSource(fd, size, kFirstBlock, false)
{
}

ExifSource::ExifSource(int fd, uint64_t size, uint64_t firstBlock, bool sparse)
    : m_size(size)
    , m_fd(fd)
    , m_sparse(sparse)
{
    // Take the thread's spare buffer: most files then need no allocation at all.
    m_prefix = std::move(tSpare.buf);
    m_capacity = m_prefix ? tSpare.capacity : 0;
    tSpare.capacity = 0;
    m_data = m_prefix.get();
    grow(std::min(size, firstBlock));
}

ExifSource::~ExifSource()
{
    if (m_prefix && m_capacity <= kKeep && m_capacity > tSpare.capacity) {
        tSpare.buf = std::move(m_prefix);
        tSpare.capacity = m_capacity;
    }
}

bool ExifSource::grow(uint64_t end)
{
    if (end <= m_loaded)
        return true;
    // A sparse source reads its first block as asked; growth of a whole one comes in whole steps.
    const uint64_t want = std::min(m_size, m_sparse ? end : (end + kGrowStep - 1) / kGrowStep * kGrowStep);
    if (want > m_capacity) {
        const uint64_t cap = std::min(m_size, std::max({want, m_capacity * 2, uint64_t(64 * 1024)}));
        auto grown = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(cap));
        if (m_loaded > 0)
            std::memcpy(grown.get(), m_data, static_cast<size_t>(m_loaded));
        m_prefix = std::move(grown);
        m_capacity = cap;
        m_data = m_prefix.get();
    }
    const uint64_t have = m_loaded + readAt(m_prefix.get() + m_loaded, want - m_loaded, m_loaded);
    m_loaded = have;
    // A short read means the file is shorter than it said (truncated meanwhile, or unreadable).
    if (have < want)
        m_size = have;
    return end <= m_loaded;
}

bool ExifSource::prefetch(uint64_t end)
{
    if (m_fd < 0 || m_sparse)
        return end <= m_size;
    return grow(std::min(end, m_size));
}

const unsigned char* ExifSource::read(uint64_t off, uint64_t n)
{
    if (!(n <= m_size && off <= m_size - n))
        return nullptr;
    const uint64_t end = off + n;
    if (end <= m_loaded)
        return reinterpret_cast<const unsigned char*>(m_data + off);
    if (m_fd < 0)
        return nullptr;
    if (m_sparse)
        return readFar(off, n);
    if (end <= m_loaded + kGrowReach || off < m_loaded) {
        if (!grow(end))
            return nullptr;
        return reinterpret_cast<const unsigned char*>(m_data + off);
    }
    if (n > m_scratchSize) {
        m_scratch = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(n));
        m_scratchSize = n;
    }
    if (readAt(m_scratch.get(), n, off) < n)
        return nullptr;
    return reinterpret_cast<const unsigned char*>(m_scratch.get());
}

// Sparse reads past the first block: one block from off, kept while later reads fall inside it (the
// entries of one IFD, the small values next to them).
const unsigned char* ExifSource::readFar(uint64_t off, uint64_t n)
{
    if (off >= m_scratchStart && off - m_scratchStart <= m_scratchLoaded
        && n <= m_scratchLoaded - (off - m_scratchStart))
        return reinterpret_cast<const unsigned char*>(m_scratch.get() + (off - m_scratchStart));
    const uint64_t want = std::max(n, std::min(kSparseBlock, m_size - off));
    if (want > m_scratchSize) {
        m_scratch = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(want));
        m_scratchSize = want;
    }
    m_scratchStart = off;
    const uint64_t have = readAt(m_scratch.get(), want, off);
    m_scratchLoaded = have;
    if (have < n)
        return nullptr;
    return reinterpret_cast<const unsigned char*>(m_scratch.get());
}

} // namespace lumetra
