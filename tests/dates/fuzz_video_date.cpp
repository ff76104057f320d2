// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the video date reader on arbitrary bytes, read as each container. The file read
// (in blocks, through a descriptor) must give what the read from memory gives, and a wall-clock
// reading must be a real day and time. The same bytes go to the Takeout sidecar's JSON reader.
#include "dates/TakeoutSidecar.h"
#include "dates/VideoDate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using lumetra::dates::VideoContainer;
using lumetra::dates::VideoDate;

int memoryFile()
{
    static const int fd = ::memfd_create("video", 0);
    return fd;
}

bool same(const VideoDate& a, const VideoDate& b)
{
    return a.kind == b.kind && a.unixSeconds == b.unixSeconds && a.wallClock == b.wallClock;
}

void check(const VideoDate& d)
{
    if (d.kind == VideoDate::Kind::WallClock) {
        const auto& w = d.wallClock;
        if (!lumetra::dates::isValidDay(w.year, w.month, w.day) || w.hour > 23 || w.minute > 59
            || w.second > 59)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int fd = memoryFile();
    const bool onFile
        = fd >= 0 && ::ftruncate(fd, 0) == 0 && (size == 0 || ::pwrite(fd, data, size, 0) == ssize_t(size));
    for (const VideoContainer c : {VideoContainer::IsoMedia, VideoContainer::Avi, VideoContainer::Asf}) {
        const VideoDate fromMemory = lumetra::dates::videoDateFromBytes(bytes, c);
        check(fromMemory);
        if (onFile && !same(fromMemory, lumetra::dates::readVideoDate(fd, size, c)))
            std::abort();
    }
    check(lumetra::dates::parseVideoDateText(bytes.substr(0, 64)));
    const std::optional<int64_t> taken = lumetra::dates::takenTimestamp(bytes);
    if (taken && *taken <= 0)
        std::abort();
    return 0;
}
