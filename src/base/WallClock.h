// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A reading of a wall clock: a day of the calendar and a time of day, in no time zone. The EXIF date
// tags, a video's recorded date, the dates a name spells and the local reading of a file's time are
// all kept in it, so that they compare on the reading itself, unaffected by time-zone rules (old dates
// carry odd local offsets). A month of 0 is the empty value: no reading.

namespace lumetra {

struct WallClock {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    bool empty() const { return month == 0; }
    bool sameDay(const WallClock& o) const { return year == o.year && month == o.month && day == o.day; }
    friend bool operator==(const WallClock&, const WallClock&) = default;
};

} // namespace lumetra
