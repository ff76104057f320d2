// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The date a video records of its own taking, read from its container: QuickTime and ISO base media
// (MOV, MP4, 3GP), RIFF AVI and ASF (WMV). Only the few boxes and chunks that hold a date are read,
// a header at a time, so that a date costs a handful of small reads whatever the length of the film.
// Every length in the file is checked against the file and against its parent: a damaged file gives
// no date, never a read outside it or a walk without end. Standard library and POSIX only.

#include "dates/FileDates.h"

#include <cstdint>
#include <string_view>

namespace lumetra::dates {

struct VideoDate {
    enum class Kind {
        None,
        Instant, // a moment: seconds since 1970 UTC, shown in the local zone
        WallClock, // a reading of the camera's clock, in no zone
    };
    Kind kind = Kind::None;
    int64_t unixSeconds = 0;
    WallClock wallClock;

    bool empty() const { return kind == Kind::None; }
};

// The container a name's extension says the file is, as the catalogue tells videos from photos.
enum class VideoContainer { NotVideo, IsoMedia, Avi, Asf, NoDate };
VideoContainer videoContainer(std::string_view name);

// The date of the video in the open regular file fd of the given size, read as the container says.
VideoDate readVideoDate(int fd, uint64_t size, VideoContainer container);
// The same on bytes in memory.
VideoDate videoDateFromBytes(std::string_view bytes, VideoContainer container);

// The date-time texts the containers carry: "2019-07-15T23:31:00+0500" and its ISO 8601 variants
// (an offset makes it an instant, none a wall-clock reading), and the AVI forms "Wed Jul 15 18:30:00
// 2009", "2009:07:15 18:30:00" and "2009-07-15 18:30:00". A text without a time of day gives none.
VideoDate parseVideoDateText(std::string_view text);

} // namespace lumetra::dates
