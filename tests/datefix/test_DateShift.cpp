// SPDX-License-Identifier: GPL-3.0-or-later
// A shift of many dates at once: the offset typed, each file's new time and name, and a shift cut
// short at every step.
#include "DatefixFixture.h"
#include "catalogue/DateShift.h"
#include "support/SmallTmpfs.h"

#include <gtest/gtest.h>

using namespace lumetra;
using test::DatefixRoot;

namespace {

std::int64_t at(const char16_t* text)
{
    const std::optional<std::int64_t> t = dateTextToEpoch(text);
    EXPECT_TRUE(t) << QString::fromUtf16(text).toStdString();
    return t.value_or(0);
}

class DateShift : public ::testing::Test {
protected:
    void SetUp() override { test::useMadridTime(); }
};

TEST_F(DateShift, TheOffsetsForm)
{
    const struct {
        const char16_t* text;
        std::optional<std::int64_t> seconds;
    } cases[] = {{u"+1d02:00", 93600}, {u"-03:00", -10800}, {u"03:00", 10800}, {u"00:30:15", 1815},
        {u"-2d00:00:01", -172801}, {u"+0d00:00", 0}, {u"+99999d23:59:59", 99999LL * 86400 + 86399}, {u"", {}},
        {u"+", {}}, {u"3:00", {}}, {u"24:00", {}}, {u"00:60", {}}, {u"00:00:60", {}}, {u"1d", {}},
        {u"d02:00", {}}, {u"+1d02:00:", {}}, {u"+1x02:00", {}}, {u"123456d00:00", {}}, {u" 03:00", {}},
        {u"++03:00", {}}, {u"-1d-02:00", {}}, {u"03:00:00:00", {}}, {u"03:000", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(parseDateShift(c.text), c.seconds);
    }
}

TEST_F(DateShift, EachFilesNewTimeAndName)
{
    const QString dir = QStringLiteral("/fotos/2008/");
    const struct {
        const char* name;
        const char16_t* was;
        const char16_t* shift;
        const char* newName; // empty: refused
        const char16_t* now; // the new local reading
        const char* refusal = "";
    } cases[] = {
        // Across midnight, both ways; the prefix follows the new day.
        {"IMG_0001.JPG", u"15/03/2008 23:30:00", u"+01:00", "20080316_IMG_0001.JPG", u"16/03/2008 00:30:00"},
        {"IMG_0001.JPG", u"16/03/2008 00:30:00", u"-01:00", "20080315_IMG_0001.JPG", u"15/03/2008 23:30:00"},
        // A leading day is replaced, not stacked; one that is no day stays part of the name.
        {"20080315_IMG_0001.JPG", u"15/03/2008 10:00:00", u"+1d00:00", "20080316_IMG_0001.JPG",
            u"16/03/2008 10:00:00"},
        {"20081399_IMG_0001.JPG", u"15/03/2008 10:00:00", u"+1d00:00", "20080316_20081399_IMG_0001.JPG",
            u"16/03/2008 10:00:00"},
        {"20080230_x.jpg", u"15/03/2008 10:00:00", u"-03:00", "20080315_20080230_x.jpg",
            u"15/03/2008 07:00:00"},
        {"2008031_x.jpg", u"15/03/2008 10:00:00", u"00:00:30", "20080315_2008031_x.jpg",
            u"15/03/2008 10:00:30"},
        // On the wall clock across the change to summer time: 01:30 + 2 h reads 03:30.
        {"a.jpg", u"30/03/2008 01:30:00", u"+02:00", "20080330_a.jpg", u"30/03/2008 03:30:00"},
        {"a.jpg", u"31/12/2008 23:59:59", u"+00:00:01", "20090101_a.jpg", u"01/01/2009 00:00:00"},
        // Into the hour the zone skips: refused with the correction's own words.
        {"a.jpg", u"29/03/2008 02:30:00", u"+1d00:00", "", u"",
            "La hora 02:30 del 30/03/2008 no existe en la zona horaria local (cambio de hora)."},
        {"a.jpg", u"01/01/0100 00:30:00", u"-01:00", "", u"",
            "'31/12/0099 23:30:00' no es una fecha válida."},
    };
    for (const auto& c : cases) {
        const QString path = dir + QString::fromUtf8(c.name);
        SCOPED_TRACE(path.toStdString() + " " + QString::fromUtf16(c.shift).toStdString());
        const FileTime was {at(c.was), 123456789};
        const ShiftedFile s = shiftFile(path, was, *parseDateShift(c.shift), false);
        if (*c.newName == 0) {
            EXPECT_FALSE(s.correction);
            EXPECT_EQ(shiftRefusalText(s), QString::fromUtf8(c.refusal));
            continue;
        }
        ASSERT_TRUE(s.correction) << shiftRefusalText(s).toStdString();
        EXPECT_EQ(s.correction->path, path);
        EXPECT_EQ(s.correction->newPath, dir + QString::fromUtf8(c.newName));
        // The fraction of a second moves with the rest.
        EXPECT_EQ(s.correction->newTime, (FileTime {at(c.now), 123456789}));
        const ShiftedFile same = shiftFile(path, was, *parseDateShift(c.shift), true);
        ASSERT_TRUE(same.correction);
        EXPECT_EQ(same.correction->newPath, path);
    }
}

// A reading the zone shows twice (the hour repeated when summer time ends) is its first moment.
TEST_F(DateShift, AReadingShownTwiceIsItsFirstMoment)
{
    const ShiftedFile s = shiftFile("/f/a.jpg", {at(u"25/10/2008 02:30:00"), 0}, 86400, false);
    ASSERT_TRUE(s.correction);
    const std::int64_t t = s.correction->newTime.sec;
    EXPECT_EQ(epochToLocal(t), (WallClock {2008, 10, 26, 2, 30, 0}));
    EXPECT_EQ(epochToLocal(t + 3600), (WallClock {2008, 10, 26, 2, 30, 0}));
    EXPECT_EQ(epochToLocal(t - 3600), (WallClock {2008, 10, 26, 1, 30, 0}));
    // And a shift out of the second one counts from the wall clock it shows.
    const ShiftedFile back = shiftFile("/f/a.jpg", {t + 3600, 0}, -1800, false);
    ASSERT_TRUE(back.correction);
    EXPECT_EQ(back.correction->newTime.sec, t - 1800);
}

// One shift killed at every step of every file: each file is as it was or as the shift meant it, and
// after the recovery the undo puts all back.
struct ShiftKill {
    std::unique_ptr<DatefixRoot> root;
    std::vector<FileCorrection> plan;
    int runs = 0;

    void fresh()
    {
        root = std::make_unique<DatefixRoot>(10);
        plan.clear();
        for (const QString& p : root->paths)
            plan.push_back(*shiftFile(p, root->before.at(p).mtime, -(86400 + 3 * 3600), false).correction);
    }
};

int shiftInChild(void* arg)
{
    auto* k = static_cast<ShiftKill*>(arg);
    Result<CorrectionReport> report = k->root->correction().correct(k->plan);
    return report && report->doneCount() == int(k->plan.size()) ? 0 : 1;
}

void recoverThenUndo(int n, bool killed, void* arg)
{
    auto* k = static_cast<ShiftKill*>(arg);
    SCOPED_TRACE(n);
    ++k->runs;
    DateCorrection fix = k->root->correction();
    Result<std::optional<DateCorrection::Recovery>> rec = fix.recover();
    ASSERT_TRUE(rec) << rec.error().description();
    EXPECT_EQ(bool(*rec), killed);
    const int changed = k->root->expectConsistent(k->plan);
    if (!killed) {
        EXPECT_EQ(changed, 10);
    }
    if (changed > 0) {
        Result<CorrectionReport> undo = fix.undoLast();
        ASSERT_TRUE(undo);
        EXPECT_EQ(undo->doneCount(), changed);
    }
    k->root->expectAsBefore();
    k->fresh();
}

TEST_F(DateShift, AShiftKilledAtEveryStepIsRecoveredThenUndone)
{
    for (const char* point : {"fechas-hora-puesta", "fechas-renombrado"}) {
        SCOPED_TRACE(point);
        ShiftKill k;
        k.fresh();
        // The shift keeps each file's nanoseconds and renames it to its own new day.
        EXPECT_EQ(k.plan[0].newTime.nsec, k.root->before.at(k.plan[0].path).mtime.nsec);
        EXPECT_EQ(k.plan[0].newPath, k.root->root + "a/20100430_IMG_0001.JPG"); // 01/05/2010 12:00 - 1d03:00
        const int kills = test::killAtEachStep(point, shiftInChild, &k, recoverThenUndo, &k);
        EXPECT_EQ(kills, 10);
        EXPECT_EQ(k.runs, kills + 1);
    }
}

} // namespace
