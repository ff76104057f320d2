// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Wall-clock dates typed by the user and their place on the file system's clock. A local time that
// the zone skips (the hour lost when summer time starts) is no time at all; one that happens twice
// (the hour repeated when it ends) is the earlier of the two.

#include "base/LocalClock.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace lumetra {

// Seconds and nanoseconds since the epoch, as a file's modification time is kept.
struct FileTime {
    std::int64_t sec = 0;
    std::int32_t nsec = 0;
    friend bool operator==(const FileTime&, const FileTime&) = default;
};

// The dialog's completion of a typed date: 10 characters get " 12:00:00", 16 get ":00", 19 stay;
// any other length comes back unchanged (and fails the pattern check).
QString completeDateText(const QString& text);

// "dd/mm/yyyy hh:mm:ss" exactly (digits, "/", " ", ":" in their places) forming a real calendar day
// of the years 100 to 9999 and a time of day. Says nothing about the local zone.
std::optional<WallClock> parseDateText(QStringView text);

// The moment the local zone shows this reading: none in a skipped hour, the earlier of two in a
// repeated one. Follows the process's zone (TZ).
std::optional<std::int64_t> localToEpoch(const WallClock& clock);

// The local reading of a moment (the clock of the catalogue's date line and the dialog's labels);
// all zeros when the system cannot express it.
WallClock epochToLocal(std::int64_t sec);

// parseDateText + localToEpoch: the time a correction gives for a typed date, or none when the text is
// not a date the dialog accepts.
std::optional<std::int64_t> dateTextToEpoch(QStringView text);

// Why a reading has no moment when the local zone skips it: "La hora 02:30 del 30/03/2008 no existe
// en la zona horaria local (cambio de hora)." (the seconds too when they are not 0). Empty when the
// zone has the reading.
QString skippedTimeMessage(const WallClock& clock);
// The same for a text: empty when it is no date at all (its refusal is the format's) or a time the
// zone has.
QString skippedTimeMessage(QStringView text);

// A catalogue date line in a QString, read as the list reads its bytes (readCatalogueDate).
inline std::optional<WallClock> readCatalogueDate(QStringView text)
{
    return readCatalogueDate(std::u16string_view(text.utf16(), std::size_t(text.size())));
}

// "dd/MM/yyyy HH:mm:ss" of a local reading, and its catalogue date line (putCatalogueDate).
QString formatDialog(const WallClock& clock);
QString formatCatalogue(const WallClock& clock);

// A QDateTime carrying exactly this local reading (for the catalogue rewrite, which formats it).
QDateTime toQDateTime(const WallClock& clock);

} // namespace lumetra
