// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes the EXIF reader decodes from, either a buffer in memory or a file read on demand (a first
// block, then more only when an offset needs it). Every read is bounds-checked.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lumetra {

class ExifSource {
public:
    // Bytes already in memory; the view must outlive the source.
    explicit ExifSource(std::string_view bytes);
    // An open file descriptor of a regular file of the given size; the source does not close it.
    ExifSource(int fd, uint64_t size);
    // The same, reading firstBlock bytes at first. A sparse source never reads the bytes between what
    // was asked for: a read past its first block takes a small block at that offset instead of
    // growing the first one, and prefetching does nothing.
    ExifSource(int fd, uint64_t size, uint64_t firstBlock, bool sparse);
    ~ExifSource();
    ExifSource(const ExifSource&) = delete;
    ExifSource& operator=(const ExifSource&) = delete;

    uint64_t size() const { return m_size; }
    // Whether the n bytes at off lie inside the file, without reading them.
    bool contains(uint64_t off, uint64_t n) const { return n <= m_size && off <= m_size - n; }

    // The n bytes at off, or nullptr when they are not all inside the file. The pointer stays valid
    // until the next call.
    const unsigned char* read(uint64_t off, uint64_t n);

    // Reads the file up to end at once (the whole EXIF segment, say), so that the many small reads
    // that follow are served from memory. False when the file ends before.
    bool prefetch(uint64_t end);

    // How much of the file's start was read: all of it for a memory source.
    uint64_t loaded() const { return m_loaded; }
    // The error number of the first read of the file that failed; 0 when none did.
    int readErrno() const { return m_errnum; }

    // First block read from a file: the segment headers and usually the start of the EXIF data; small,
    // so that a cold read does not pull megabytes and a warm one copies little.
    static constexpr uint64_t kFirstBlock = 16 * 1024;
    // Size of the blocks a sparse source reads past its first block.
    static constexpr uint64_t kSparseBlock = 1024;

private:
    bool grow(uint64_t end);
    uint64_t readAt(char* dst, uint64_t n, uint64_t off);
    const unsigned char* readFar(uint64_t off, uint64_t n);

    const char* m_data = nullptr; // bytes [0, m_loaded) of the file
    uint64_t m_loaded = 0;
    uint64_t m_size = 0;
    int m_fd = -1;
    std::unique_ptr<char[]> m_prefix; // file mode: owns m_data
    uint64_t m_capacity = 0;
    std::unique_ptr<char[]> m_scratch; // reads far past the prefix
    uint64_t m_scratchSize = 0;
    bool m_sparse = false;
    uint64_t m_scratchStart = 0; // sparse: file offset of the bytes in m_scratch
    uint64_t m_scratchLoaded = 0; // sparse: how many of them were read
    int m_errnum = 0;
};

} // namespace lumetra
