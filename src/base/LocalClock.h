// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The local wall clock of a moment: the one conversion from a file's seconds since the epoch to the
// reading the process's zone (TZ) shows, for the catalogue's date lines, the filter's rebuilt rows,
// the date analysis and the correction's texts alike. Standard library and POSIX only.

#include "base/WallClock.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lumetra {

// The local reading of a moment as the C library gives it; none when it cannot express it. A leap
// second reads as the second before it.
std::optional<WallClock> localClock(std::int64_t sec);

// The catalogue's date line, "yyyy/MM/dd HH:mm:ss", into out[0..18]. A year outside 0 to 9999 is
// written as 0000, so that the line keeps its width; no reading at all gives "0000/00/00 00:00:00".
void putCatalogueDate(const std::optional<WallClock>& clock, char* out);

namespace detail {
// Two digits at p as a number; bad gets 1 when either is not an ASCII digit (below '0' the
// subtraction wraps round to a large number).
template<class Char> [[gnu::always_inline]] inline int twoDigits(const Char* p, unsigned& bad)
{
    const unsigned a = unsigned(std::make_unsigned_t<Char>(p[0])) - unsigned('0');
    const unsigned b = unsigned(std::make_unsigned_t<Char>(p[1])) - unsigned('0');
    bad |= unsigned(a > 9) | unsigned(b > 9);
    return int(a * 10 + b);
}
} // namespace detail

// The catalogue's date line read back, in bytes or in UTF-16: exactly "yyyy/MM/dd HH:mm:ss" with ASCII
// digits where digits belong, its fields as written. The calendar is not consulted (a line the walk
// wrote always holds a real day, "0000/00/00 00:00:00" for none); those who need a real day check it.
// Any other text gives none. This runs for every row of a catalogue a list loads.
template<class Char>
[[gnu::always_inline]] inline std::optional<WallClock> readCatalogueDate(std::basic_string_view<Char> text)
{
    if (text.size() != 19 || text[4] != Char('/') || text[7] != Char('/') || text[10] != Char(' ')
        || text[13] != Char(':') || text[16] != Char(':'))
        return std::nullopt;
    // Seven two-digit fields, each read on its own: no chain from the first digit to the last.
    const Char* p = text.data();
    unsigned bad = 0;
    const WallClock c {detail::twoDigits(p, bad) * 100 + detail::twoDigits(p + 2, bad),
        detail::twoDigits(p + 5, bad), detail::twoDigits(p + 8, bad), detail::twoDigits(p + 11, bad),
        detail::twoDigits(p + 14, bad), detail::twoDigits(p + 17, bad)};
    if (bad)
        return std::nullopt;
    return c;
}

// localClock for many moments. A zone lookup per file would be the main cost of a walk's date line,
// so the UTC offset is remembered per UTC hour; an hour in which the offset changes (on the hour or
// at any other minute, as in zones that change by half an hour) is not remembered and each of its
// moments is looked up. Safe to use from several threads at once: one serves every reader of a walk,
// as the lookup takes a lock inside the C library that readers with caches of their own would queue
// at for every hour each of them meets. Made for one operation: it does not follow a later change
// of TZ.
class LocalClockCache {
public:
    std::optional<WallClock> reading(std::int64_t sec);
    void format(std::int64_t sec, char* out) { putCatalogueDate(reading(sec), out); }

private:
    bool cached(std::int64_t hour, long& offset) const;
    void remember(std::int64_t hour, long offset);

    // An entry is one word, the hour and its offset (both biased) under a bit that marks it used,
    // so that readers need no lock: a torn entry cannot be read.
    static constexpr int kOffsetBits = 20; // +-2^19 s, beyond any zone's offset
    static constexpr int kHourBits = 43;
    static constexpr std::size_t kEntries = 8192; // the hours of a few years of dates
    std::vector<std::atomic<std::uint64_t>> m_entries = std::vector<std::atomic<std::uint64_t>>(kEntries);
};

} // namespace lumetra
