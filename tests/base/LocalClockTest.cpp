// SPDX-License-Identifier: GPL-3.0-or-later
// The local clock of a moment, looked up and remembered, against the C library's own reading, in
// zones whose changes fall on the hour, on the half hour, at a quarter, and in one that counts leap
// seconds.

#include "base/LocalClock.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

using namespace lumetra;

namespace {

// Sets TZ for the test and puts the process's zone back afterwards.
class InZone {
public:
    explicit InZone(const char* zone)
    {
        if (const char* tz = std::getenv("TZ"))
            m_before = tz;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~InZone()
    {
        if (m_before)
            ::setenv("TZ", m_before->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> m_before;
};

std::string libraryText(std::int64_t sec)
{
    const std::time_t t = std::time_t(sec);
    std::tm l;
    if (!localtime_r(&t, &l))
        return "none";
    if (l.tm_sec == 60)
        l.tm_sec = 59;
    char b[64];
    std::strftime(b, sizeof b, "%Y/%m/%d %H:%M:%S", &l);
    return b;
}

std::string catalogueText(const std::optional<WallClock>& c)
{
    char b[19];
    putCatalogueDate(c, b);
    return std::string(b, sizeof b);
}

TEST(LocalClock, EveryMinuteAroundTheChangesReadsAsTheLibraryReadsIt)
{
    struct Zone {
        const char* name;
        std::int64_t changes[2];
    } zones[] = {
        {"Europe/Madrid", {1206838800, 1224982800}}, // 30/03/2008 and 26/10/2008, on the hour
        {"Australia/Lord_Howe", {1207407600, 1223134200}}, // half an hour back, half an hour on
        {"America/St_Johns", {1205033460, 1225593060}}, // -03:30, changing at a minute past
        {"Asia/Kathmandu", {504901800, 504901800}}, // +05:30 to +05:45 on 01/01/1986
        {"right/UTC", {1230768023, 1230768023}}, // the leap second at the end of 2008
    };
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.name);
        InZone zone(z.name);
        LocalClockCache cache;
        for (const std::int64_t change : z.changes) {
            // Twice over: the first pass fills the cache, the second reads what it kept.
            for (int pass = 0; pass < 2; ++pass) {
                for (std::int64_t t = change - 7200 - 1; t <= change + 7200 + 1; t += 59) {
                    for (const std::int64_t d : {0, 1, 30}) {
                        const std::string expected = libraryText(t + d);
                        ASSERT_EQ(catalogueText(cache.reading(t + d)), expected) << t + d;
                        ASSERT_EQ(catalogueText(localClock(t + d)), expected) << t + d;
                    }
                }
            }
        }
    }
}

TEST(LocalClock, TheDateLineKeepsItsWidth)
{
    InZone zone("UTC");
    const struct {
        std::optional<WallClock> clock;
        const char* line;
    } cases[] = {
        {WallClock {2008, 3, 30, 2, 5, 9}, "2008/03/30 02:05:09"},
        {WallClock {99, 1, 2, 3, 4, 5}, "0099/01/02 03:04:05"},
        {WallClock {10000, 1, 1, 0, 0, 0}, "0000/01/01 00:00:00"},
        {WallClock {-1, 12, 31, 23, 59, 59}, "0000/12/31 23:59:59"},
        {std::nullopt, "0000/00/00 00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalogueText(c.clock), c.line);
    LocalClockCache cache;
    EXPECT_EQ(catalogueText(cache.reading(-1)), "1969/12/31 23:59:59");
    EXPECT_EQ(catalogueText(cache.reading(253402300800)), "0000/01/01 00:00:00"); // year 10000
    EXPECT_EQ(localClock(253402300800), (WallClock {10000, 1, 1, 0, 0, 0}));
}

// The date line written from a moment and read back gives the reading written, in bytes and in
// UTF-16, before 1970, after 2038 and in the hour a zone repeats; any other form reads as none.
TEST(LocalClock, TheDateLineReadsBackAsWritten)
{
    InZone zone("Europe/Madrid");
    const struct {
        std::int64_t sec;
        WallClock reading;
    } moments[] = {
        {-1, {1970, 1, 1, 0, 59, 59}},
        {-2208988800, {1899, 12, 31, 23, 45, 16}}, // the town's mean time, before the zones
        {2240524800, {2040, 12, 31, 1, 0, 0}}, {253402297199, {9999, 12, 31, 23, 59, 59}},
        {1224980999, {2008, 10, 26, 2, 29, 59}},
        {1224981000, {2008, 10, 26, 2, 30, 0}}, // summer time, first 02:30
        {1224984600, {2008, 10, 26, 2, 30, 0}}, // winter time, second 02:30
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.sec);
        char line[19];
        putCatalogueDate(localClock(m.sec), line);
        const std::string bytes(line, sizeof line);
        const std::u16string wide(bytes.begin(), bytes.end());
        EXPECT_EQ(readCatalogueDate(std::string_view(bytes)), m.reading) << bytes;
        EXPECT_EQ(readCatalogueDate(std::u16string_view(wide)), m.reading) << bytes;
    }
    EXPECT_EQ(readCatalogueDate(std::string_view("0000/00/00 00:00:00")), (WallClock {}));
    // Fields are kept as written: whether the day is real is the reader's question.
    EXPECT_EQ(
        readCatalogueDate(std::string_view("2009/13/40 25:61:99")), (WallClock {2009, 13, 40, 25, 61, 99}));
    for (const char* bad : {"2009/07/15", "2009/07/15 18:30:0", "2009/07/15 18:30:000", "2009-07-15 18:30:00",
             "2009/07/15T18:30:00", "2009/07/15 18.30:00", " 2009/07/15 18:30:00", "2009/07/1a 18:30:00",
             "2009/07/15 18:30:/0",
             "\xc3\xa9"
             "09/07/15 18:30:00",
             ""})
        EXPECT_EQ(readCatalogueDate(std::string_view(bad)), std::nullopt) << bad;
    // A digit of another script is not an ASCII digit, in UTF-16 either.
    EXPECT_EQ(readCatalogueDate(std::u16string_view(u"2009/07/15 18:30:0\u0663")), std::nullopt);
    EXPECT_EQ(readCatalogueDate(std::u16string_view(u"2009/07/15 18:30:0\uff10")), std::nullopt);
}

} // namespace
