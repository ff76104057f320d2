// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/LocalTime.h"

#include <QDate>
#include <ctime>

namespace lumetra {

// Turns typed date text into wall-clock readings, readings into epoch seconds of the process's
// local zone, and both back into text. A typed date passes through parseDateText, which checks
// form and calendar without asking the zone, and then localToEpoch, which finds the moment or
// none. The skippedTimeMessage pair relies on that split to tell a malformed date from an hour the
// zone skips.
QString completeDateText(const QString& text)
{
    if (text.size() == 10)
        return text + QLatin1String(" 12:00:00");
    if (text.size() == 16)
        return text + QLatin1String(":00");
    return text;
}

std::optional<WallClock> parseDateText(QStringView text)
{
    // dd/mm/yyyy hh:mm:ss
    static constexpr char kPattern[] = "99/99/9999 99:99:99";
    // Checked first, because the pattern loop and the fixed offsets below index all 19 characters.
    if (text.size() != 19)
        return std::nullopt;
    for (int i = 0; i < 19; ++i) {
        const char16_t c = text[i].unicode();
        // A 9 in the pattern accepts ASCII digits only, so number() can subtract '0' without
        // checking again.
        if (kPattern[i] == '9' ? (c < u'0' || c > u'9') : c != char16_t(kPattern[i]))
            return std::nullopt;
    }
    const auto number = [&](int at, int n) {
        int v = 0;
        for (int i = 0; i < n; ++i)
            v = v * 10 + (text[at + i].unicode() - u'0');
        return v;
    };
    const WallClock clock {
        number(6, 4), number(3, 2), number(0, 2), number(11, 2), number(14, 2), number(17, 2)};
    // The calendar check knows leap years: 29/02/2008 passes, 29/02/2007 does not.
    if (clock.year < 100 || !QDate::isValid(clock.year, clock.month, clock.day))
        return std::nullopt;
    if (clock.hour > 23 || clock.minute > 59 || clock.second > 59)
        return std::nullopt;
    return clock;
}

namespace {

std::tm toTm(const WallClock& c, int isDst)
{
    std::tm t {};
    // tm counts years from 1900 and months from 0, so March 2008 is stored as 108 and 2.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    t.tm_isdst = isDst;
    return t;
}

} // namespace

WallClock epochToLocal(std::int64_t sec)
{
    return localClock(sec).value_or(WallClock {});
}

std::optional<std::int64_t> localToEpoch(const WallClock& clock)
{
    // mktime normalises a skipped reading into a neighbouring hour and picks either offset for a
    // repeated one, so each offset is tried and kept only when it shows the same reading again.
    std::optional<std::int64_t> best;
    for (const int isDst : {0, 1}) {
        std::tm t = toTm(clock, isDst);
        const std::time_t e = std::mktime(&t);
        // -1 is both mktime's failure value and the real second before the epoch; it counts as a
        // moment only when the reading asked for is that second's.
        if (e == std::time_t(-1) && !(clock == epochToLocal(-1)))
            continue;
        // Compared with clock, not t, which mktime may have rewritten: a skipped 02:30 comes back
        // as 01:30 or 03:30 and is dropped.
        if (!(epochToLocal(e) == clock))
            continue;
        if (!best || e < *best)
            best = e;
    }
    return best;
}

std::optional<std::int64_t> dateTextToEpoch(QStringView text)
{
    const std::optional<WallClock> clock = parseDateText(text);
    if (!clock)
        return std::nullopt;
    return localToEpoch(*clock);
}

QString skippedTimeMessage(const WallClock& c)
{
    if (localToEpoch(c))
        return {};
    const QString hour = c.second == 0 ? QString::asprintf("%02d:%02d", c.hour, c.minute)
                                       : QString::asprintf("%02d:%02d:%02d", c.hour, c.minute, c.second);
    return QStringLiteral("La hora %1 del %2 no existe en la zona horaria local (cambio de hora).")
        .arg(hour, QString::asprintf("%02d/%02d/%04d", c.day, c.month, c.year));
}

QString skippedTimeMessage(QStringView text)
{
    const std::optional<WallClock> clock = parseDateText(text);
    return clock ? skippedTimeMessage(*clock) : QString();
}

QString formatDialog(const WallClock& c)
{
    return QString::asprintf(
        "%02d/%02d/%04d %02d:%02d:%02d", c.day, c.month, c.year, c.hour, c.minute, c.second);
}

QString formatCatalogue(const WallClock& c)
{
    // Exactly the 19 characters of the date with no terminator, hence the explicit length below.
    char text[19];
    putCatalogueDate(c, text);
    return QString::fromLatin1(text, sizeof text);
}

QDateTime toQDateTime(const WallClock& c)
{
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
}

} // namespace lumetra
