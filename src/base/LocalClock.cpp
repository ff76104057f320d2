// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/LocalClock.h"

#include <climits>
#include <cstring>
#include <ctime>

namespace lumetra {

namespace {

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Days from 1970-01-01 of a day of the proleptic Gregorian calendar, and back (eras of 400 years
// counted from 1 March, so that the leap day falls last).
constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct CivilDay {
    int year, month, day;
};

CivilDay civilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

WallClock civilFromLocalSeconds(std::int64_t local)
{
    const std::int64_t days = floorDiv(local, 86400);
    const int secs = static_cast<int>(local - days * 86400);
    // Files of one folder, and rows in date order, mostly share their day: its calendar reading is
    // worked out once for a run of them (one per thread, as the cache is shared).
    thread_local std::int64_t lastDays = INT64_MIN;
    thread_local CivilDay last {};
    if (days != lastDays) {
        last = civilFromDays(days);
        lastDays = days;
    }
    return {last.year, last.month, last.day, secs / 3600, secs / 60 % 60, secs % 60};
}

bool libraryReading(std::int64_t sec, std::tm& out)
{
    const std::time_t t = static_cast<std::time_t>(sec);
    return static_cast<std::int64_t>(t) == sec && localtime_r(&t, &out);
}

// How far the wall clock stands from universal time at this moment, as the library's reading
// shows it (not tm_gmtoff: in a zone that counts leap seconds the two differ).
bool readingOffset(std::int64_t sec, long& offset)
{
    std::tm l;
    if (!libraryReading(sec, l) || l.tm_sec > 59)
        return false;
    const std::int64_t local = daysFromCivil(std::int64_t(l.tm_year) + 1900, l.tm_mon + 1, l.tm_mday) * 86400
        + l.tm_hour * 3600 + l.tm_min * 60 + l.tm_sec;
    offset = static_cast<long>(local - sec);
    return true;
}

// The two digits of 0 to 99.
constexpr struct Pairs {
    char d[200];
    constexpr Pairs()
        : d()
    {
        for (int i = 0; i < 100; ++i) {
            d[2 * i] = char('0' + i / 10);
            d[2 * i + 1] = char('0' + i % 10);
        }
    }
} kPairs;

void two(char* p, int v)
{
    std::memcpy(p, kPairs.d + 2 * (unsigned(v) % 100), 2);
}

} // namespace

std::optional<WallClock> localClock(std::int64_t sec)
{
    std::tm l;
    if (!libraryReading(sec, l))
        return std::nullopt;
    const std::int64_t year = std::int64_t(l.tm_year) + 1900;
    if (year > 2147483647)
        return std::nullopt;
    return WallClock {
        int(year), l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec == 60 ? 59 : l.tm_sec};
}

void putCatalogueDate(const std::optional<WallClock>& clock, char* out)
{
    if (!clock) {
        std::memcpy(out, "0000/00/00 00:00:00", 19);
        return;
    }
    const WallClock& c = *clock;
    const int year = c.year < 0 || c.year > 9999 ? 0 : c.year;
    two(out, year / 100);
    two(out + 2, year % 100);
    out[4] = '/';
    two(out + 5, c.month);
    out[7] = '/';
    two(out + 8, c.day);
    out[10] = ' ';
    two(out + 11, c.hour);
    out[13] = ':';
    two(out + 14, c.minute);
    out[16] = ':';
    two(out + 17, c.second);
}

bool LocalClockCache::cached(std::int64_t hour, long& offset) const
{
    constexpr std::int64_t bias = std::int64_t(1) << (kHourBits - 1);
    if (hour <= -bias || hour >= bias)
        return false;
    const std::uint64_t e = m_entries[std::size_t(hour) & (kEntries - 1)].load(std::memory_order_relaxed);
    if (e >> kOffsetBits != (std::uint64_t(1) << kHourBits | std::uint64_t(hour + bias)))
        return false;
    offset = long(e & ((std::uint64_t(1) << kOffsetBits) - 1)) - (long(1) << (kOffsetBits - 1));
    return true;
}

void LocalClockCache::remember(std::int64_t hour, long offset)
{
    constexpr std::int64_t bias = std::int64_t(1) << (kHourBits - 1);
    constexpr long offsetBias = long(1) << (kOffsetBits - 1);
    if (hour <= -bias || hour >= bias || offset <= -offsetBias || offset >= offsetBias)
        return;
    m_entries[std::size_t(hour) & (kEntries - 1)].store(
        (std::uint64_t(1) << kHourBits | std::uint64_t(hour + bias)) << kOffsetBits
            | std::uint64_t(offset + offsetBias),
        std::memory_order_relaxed);
}

std::optional<WallClock> LocalClockCache::reading(std::int64_t sec)
{
    const std::int64_t hour = floorDiv(sec, 3600);
    long offset;
    if (!cached(hour, offset)) {
        // The offset is the same at both ends of the hour only when no change falls inside it: a
        // zone changes its offset at most once in an hour.
        long atEnd;
        if (!readingOffset(hour * 3600, offset) || !readingOffset(hour * 3600 + 3599, atEnd)
            || offset != atEnd)
            return localClock(sec);
        remember(hour, offset);
    }
    return civilFromLocalSeconds(sec + offset);
}

} // namespace lumetra
