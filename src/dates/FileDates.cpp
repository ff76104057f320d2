// SPDX-License-Identifier: GPL-3.0-or-later
#include "dates/FileDates.h"

#include "base/FileIo.h"
#include "base/LocalClock.h"
#include "dates/TakeoutSidecar.h"
#include "dates/VideoDate.h"
#include "exif/mdlExif.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace lumetra::dates {

namespace {

// The calendar has no year 0, so the year before 1 (-1) is the astronomers' year 0: leap years and
// day counts work on that number.
constexpr int64_t astronomical(int year)
{
    return year < 0 ? int64_t(year) + 1 : year;
}

constexpr bool isLeap(int64_t y)
{
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

// Interpreted EXIF dates arrive as a WallClock; anything else (or a day that is not a real one) is
// no date.
WallClock fromExif(const std::optional<WallClock>& value)
{
    if (!value)
        return {};
    const WallClock& v = *value;
    if (v.year < 100 || v.year > 9999 || !isValidDay(v.year, v.month, v.day))
        return {};
    if (v.hour < 0 || v.hour > 23 || v.minute < 0 || v.minute > 59 || v.second < 0 || v.second > 59)
        return {};
    return v;
}

// A day of the name rule: years 100 to 9999 (four digits give no more).
WallClock nameDay(int day, int month, int year)
{
    if (year < 100 || !isValidDay(year, month, day))
        return {};
    return {year, month, day, 0, 0, 0};
}

// The local wall-clock reading of a file time; empty when the system cannot express it.
WallClock localWallClock(time_t t)
{
    const std::optional<WallClock> c = localClock(t);
    if (!c || !isValidDay(c->year, c->month, c->day))
        return {};
    return *c;
}

// A video's date as the machine's clock reads it: an instant in the local zone, as file times are.
WallClock localReading(const VideoDate& d)
{
    switch (d.kind) {
    case VideoDate::Kind::Instant:
        return localWallClock(time_t(d.unixSeconds));
    case VideoDate::Kind::WallClock:
        return d.wallClock;
    case VideoDate::Kind::None:
        break;
    }
    return {};
}

} // namespace

bool isValidDay(int year, int month, int day)
{
    if (year == 0 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = month == 2 && isLeap(astronomical(year)) ? 29 : kDays[month - 1];
    return day <= last;
}

int64_t dayNumber(int year, int month, int day)
{
    // Counted from 1 March of year 0 in eras of 400 years, so that the leap day falls last.
    const int64_t y = astronomical(year) - (month <= 2);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

NameDates datesFromName(std::string_view name)
{
    int d[8];
    int n = 0;
    for (const char c : name) {
        if (c >= '0' && c <= '9') {
            d[n++] = c - '0';
            if (n == 8)
                break;
        }
    }
    if (n < 8)
        return {};
    const auto two = [&d](int i) { return d[i] * 10 + d[i + 1]; };
    const auto four = [&two](int i) { return two(i) * 100 + two(i + 2); };
    return {nameDay(two(6), two(4), four(0)), nameDay(two(0), two(2), four(4))};
}

bool withinAnHour(const WallClock& a, const WallClock& b)
{
    if (a.empty() || b.empty())
        return false;
    const int64_t days = dayNumber(b.year, b.month, b.day) - dayNumber(a.year, a.month, a.day);
    const int64_t minutes = days * 1440 + (b.hour * 60 + b.minute) - (a.hour * 60 + a.minute);
    return minutes >= -60 && minutes <= 60;
}

FileDates analyseFile(const std::string& path)
{
    FileDates r;
    if (path.empty())
        return r;
    // One open and its fstat tell whether the file exists, when it was modified, and hand the EXIF
    // reader a file it need not look up again. A file that exists but cannot be opened still has a
    // date, so stat answers for it. The open never blocks and takes regular files only.
    struct stat st { };
    Result<UniqueFd> fd = fileio::openRegular(path, fileio::Links::Follow, O_NOCTTY, &st);
    if (!fd) {
        const int e = fd.error().errnum;
        if ((e != EACCES && e != EPERM) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return r;
    }
    r.readable = fd.ok();
    r.file = localWallClock(st.st_mtime);
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    // A video keeps its date in its container, where the EXIF reader finds nothing; the extension
    // says which, as it tells the catalogue's videos from its photos.
    const VideoContainer container = videoContainer(name);
    if (fd && container == VideoContainer::NotVideo) {
        const mdlExif::ExifDates exif = mdlExif::fLoadExifDates(fd->get(), static_cast<uint64_t>(st.st_size));
        if (exif.hasTags) {
            r.exifModified = fromExif(exif.DateTime);
            r.exifOriginal = fromExif(exif.DateTimeOriginal);
        }
        if (!r.exif().empty())
            r.exifOrigin = ExifOrigin::exif;
    } else if (fd) {
        r.exifOriginal = localReading(readVideoDate(fd->get(), static_cast<uint64_t>(st.st_size), container));
        if (!r.exifOriginal.empty())
            r.exifOrigin = ExifOrigin::video;
    }
    const NameDates nameDates = datesFromName(name);
    r.name1 = nameDates.first;
    r.name2 = nameDates.second;
    if (const std::optional<Sidecar> sidecar = findSidecar(path); sidecar && sidecar->timestamp)
        r.takeout = localWallClock(time_t(*sidecar->timestamp));
    r.matchesExif = withinAnHour(r.file, r.exif());
    r.matchesTakeout = withinAnHour(r.file, r.takeout);
    // An empty date has no month, so it is never the same day as the file's.
    r.matchesName = !r.file.empty() && (r.file.sameDay(r.name1) || r.file.sameDay(r.name2));
    r.hasData = true;
    return r;
}

} // namespace lumetra::dates
