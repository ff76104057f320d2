// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The date analysis of one photo or video: the file's modification time, its EXIF dates and the dates
// its name spells, and the verdict on whether the file's own date is believable. Standard library and
// POSIX only, so that lumetra-cli runs it without loading Qt; the window reads the same results
// through clsFile. Local time throughout.

#include "base/WallClock.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace lumetra::dates {

// Dates are wall-clock readings (base/WallClock.h), compared on the reading itself. Years are counted
// as the window's date type counts them, the Gregorian calendar carried back with no year 0: the year
// before 1 is -1.

// A real day of the calendar above.
bool isValidDay(int year, int month, int day);
// Days from a fixed origin: the difference of two is the number of days between them.
int64_t dayNumber(int year, int month, int day);

// The name rule: the first 8 ASCII decimal digits of the name read as YYYYMMDD (first) and as DDMMYYYY
// (second), years 100 to 9999, at midnight. An invalid day, or fewer than 8 digits, gives the empty
// value. The bytes may be in any encoding that keeps ASCII digits as they are (UTF-8 does).
struct NameDates {
    WallClock first;
    WallClock second;
};
NameDates datesFromName(std::string_view name);

// True when the two readings, each cut to whole minutes, are at most an hour apart on the wall clock
// (whole days times 1440 plus the minutes of the day). Never for an empty one.
bool withinAnHour(const WallClock& a, const WallClock& b);

// Where a file's EXIF date came from: the photo's EXIF data, or the video's own container.
enum class ExifOrigin { none, exif, video };

struct FileDates {
    bool hasData = false; // the file exists (a regular file), so that the rest means something
    bool readable = false; // it could be opened for reading: false when it exists but is locked away
    WallClock file; // modification time
    WallClock exifModified; // EXIF DateTime
    WallClock exifOriginal; // EXIF DateTimeOriginal, or the date a video records of its taking
    ExifOrigin exifOrigin = ExifOrigin::none; // where exif() comes from; none when it is empty
    WallClock name1, name2; // the name rule
    WallClock takeout; // the photoTakenTime of a Google Takeout sidecar beside the file
    bool matchesExif = false;
    bool matchesName = false;
    bool matchesTakeout = false; // file date within one hour of the sidecar's, as for EXIF

    // The capture date when there is one, otherwise the image date.
    const WallClock& exif() const { return exifOriginal.empty() ? exifModified : exifOriginal; }
    bool correct() const { return matchesExif || matchesName || matchesTakeout; }
};

// Analyses the file at path (bytes as the system takes them; the name is what follows the last '/').
// An empty path, a missing file, or anything but a regular file gives hasData false and nothing else.
FileDates analyseFile(const std::string& path);

} // namespace lumetra::dates
