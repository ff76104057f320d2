// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A shift of many files' dates at once, for a camera whose clock was off by the same hours all along:
// the offset the user types, and for each file its new time and name, handed to DateCorrection as
// any other correction.

#include "base/Result.h"
#include "catalogue/DateCorrection.h"
#include "catalogue/LocalTime.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace lumetra {

// "[+|-][Nd]HH:MM[:SS]" ("+1d02:00", "-03:00", "00:30:15"): the signed offset in seconds. Hours
// 00 to 23 (whole days go before them), minutes and seconds 00 to 59, at most 99999 days. None for
// any other text.
std::optional<std::int64_t> parseDateShift(QStringView text);

// The wall-clock reading `seconds` later (earlier when negative), on the calendar, in no zone.
WallClock shiftedClock(const WallClock& clock, std::int64_t seconds);

// The name a correction to newTimeSec gives: its day's "yyyyMMdd_" in front, in place of a leading
// "yyyyMMdd_" that is a real day (years 100 to 9999) rather than beside it; a prefix that is no day
// (20081399_) stays part of the name.
QString reprefixedPath(const QString& path, std::int64_t newTimeSec);

// Why a file's shift has no correction: its time has no local reading, the new reading falls outside
// the years a date may have, or in the hour the zone skips.
enum class ShiftRefusal { None, NoReading, OutOfRange, SkippedHour };

// One file's shift: the correction, or why there is none and the reading it would have had.
struct ShiftedFile {
    std::optional<FileCorrection> correction;
    ShiftRefusal refusal = ShiftRefusal::None;
    WallClock reading;
};

// The refusal in the user's words, for the window and lumetra-cli.
QString shiftRefusalText(const ShiftedFile& shifted);

// The file at path, modified at `time`, moved by `seconds` on its local wall clock; a reading the
// zone shows twice becomes its first moment. The fraction of a second stays as it was. keepName:
// only the time changes.
ShiftedFile shiftFile(const QString& path, const FileTime& time, std::int64_t seconds, bool keepName);

// The file's modification time to the nanosecond, a link at the path not followed.
Result<FileTime> modificationTime(const QString& path);

} // namespace lumetra
