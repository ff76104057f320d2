// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/DateShift.h"

#include "dates/FileDates.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace lumetra {

namespace {

// Turns a typed offset into seconds and applies it to a file's local wall-clock time, giving
// either a correction or a reason for refusal. The arithmetic runs on calendar fields turned into
// a plain count of seconds, so no zone rule enters until shiftFile converts the result back to an
// epoch time. That epoch time then drives both the new timestamp and the date prefix of the name.
// Nothing here changes a file.
constexpr std::int64_t kDay = 86400;

// Days since 1970-01-01 of a day of the proleptic Gregorian calendar, and back.
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    // Years are counted from March, so a leap day falls at the end of its year: 1970-01-01 becomes
    // year 1969, day 306, and the function returns 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take out leap days before dividing by 365; the last one acts only on day
    // 146096, which would otherwise give year 400 instead of 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

bool isDigit(QChar c)
{
    // ASCII only, because callers subtract u'0' to get the digit's value.
    return c >= u'0' && c <= u'9';
}

// Exactly n digits at text[i..], advancing i.
std::optional<int> digits(QStringView text, qsizetype& i, int n)
{
    int v = 0;
    for (int k = 0; k < n; ++k, ++i) {
        if (i >= text.size() || !isDigit(text[i]))
            return std::nullopt;
        v = v * 10 + (text[i].unicode() - u'0');
    }
    return v;
}

} // namespace

std::optional<std::int64_t> parseDateShift(QStringView text)
{
    qsizetype i = 0;
    int sign = 1;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        sign = text[i++] == u'-' ? -1 : 1;
    std::int64_t days = 0;
    // Looks ahead without moving i: in "02:00" the run of digits ends at ':', so the same digits
    // are read again as hours.
    qsizetype d = i;
    while (d < text.size() && isDigit(text[d]))
        ++d;
    if (d < text.size() && text[d] == u'd') {
        if (d == i || d - i > 5)
            return std::nullopt;
        for (; i < d; ++i)
            days = days * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    const std::optional<int> h = digits(text, i, 2);
    if (!h || i >= text.size() || text[i++] != u':')
        return std::nullopt;
    const std::optional<int> m = digits(text, i, 2);
    std::optional<int> s = 0;
    if (m && i < text.size()) {
        if (text[i++] != u':')
            return std::nullopt;
        s = digits(text, i, 2);
    }
    if (!m || !s || i != text.size() || *h > 23 || *m > 59 || *s > 59)
        return std::nullopt;
    // The sign covers the whole sum: "-1d02:00" gives -(86400 + 7200) = -93600.
    return sign * (days * kDay + *h * 3600 + *m * 60 + *s);
}

WallClock shiftedClock(const WallClock& c, std::int64_t seconds)
{
    const std::int64_t t
        = daysFromCivil(c.year, c.month, c.day) * kDay + c.hour * 3600 + c.minute * 60 + c.second + seconds;
    std::int64_t days = t / kDay, rest = t % kDay;
    // Division truncates toward zero, so a time before 1970 needs a borrow: t = -1 becomes day -1,
    // rest 86399, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    WallClock out;
    civilFromDays(days, out.year, out.month, out.day);
    out.hour = int(rest / 3600);
    out.minute = int(rest / 60 % 60);
    out.second = int(rest % 60);
    return out;
}

QString reprefixedPath(const QString& path, std::int64_t newTimeSec)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QStringView name = QStringView(path).mid(slash + 1);
    // More than nine characters, so that dropping the prefix never leaves an empty name.
    bool dated = name.size() > 9 && name[8] == u'_';
    for (int k = 0; dated && k < 8; ++k)
        dated = isDigit(name[k]);
    if (dated) {
        const int y = name.left(4).toInt(), m = name.mid(4, 2).toInt(), d = name.mid(6, 2).toInt();
        dated = y >= 100 && dates::isValidDay(y, m, d);
    }
    return prefixedPath(dated ? path.left(slash + 1) + name.mid(9).toString() : path, newTimeSec);
}

ShiftedFile shiftFile(const QString& path, const FileTime& time, std::int64_t seconds, bool keepName)
{
    ShiftedFile out;
    const std::optional<WallClock> now = localClock(time.sec);
    const WallClock to = now ? shiftedClock(*now, seconds) : WallClock {};
    // Set before the checks, since shiftRefusalText quotes this reading for a refused shift.
    out.reading = to;
    if (!now || to.year < 100 || to.year > 9999) {
        out.refusal = now ? ShiftRefusal::OutOfRange : ShiftRefusal::NoReading;
        return out;
    }
    // Empty when the zone has no such local time, which can only be known after the shift.
    const std::optional<std::int64_t> t = localToEpoch(to);
    if (!t) {
        out.refusal = ShiftRefusal::SkippedHour;
        return out;
    }
    out.correction
        = FileCorrection {path, keepName ? path : reprefixedPath(path, *t), FileTime {*t, time.nsec}};
    return out;
}

QString shiftRefusalText(const ShiftedFile& shifted)
{
    switch (shifted.refusal) {
    case ShiftRefusal::None:
        return QString();
    case ShiftRefusal::NoReading:
        return QStringLiteral("'' no es una fecha válida.");
    case ShiftRefusal::OutOfRange:
        return QStringLiteral("'%1' no es una fecha válida.").arg(formatDialog(shifted.reading));
    case ShiftRefusal::SkippedHour:
        return skippedTimeMessage(shifted.reading);
    }
    return QString();
}

Result<FileTime> modificationTime(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return SysError {errno, "lstat", p.toStdString()};
    // The nanoseconds are kept because shiftFile carries them over unchanged.
    return FileTime {st.st_mtim.tv_sec, std::int32_t(st.st_mtim.tv_nsec)};
}

} // namespace lumetra
