// SPDX-License-Identifier: GPL-3.0-or-later
#include "DatefixFixture.h"
#include "catalogue/LocalTime.h"

#include <gtest/gtest.h>

using namespace lumetra;

namespace {

// One row of the table: the text as typed, what completion must turn it into, and whether that
// completed text is then accepted. valid judges the completed text, so "15/03/2008" counts as
// valid only because a time was added first.
struct TextCase {
    const char* typed;
    const char* completed;
    bool valid;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its typed text;
// without it the parameter would print as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

class DateText : public ::testing::TestWithParam<TextCase> {
protected:
    // The zone is set before each case because the rows around 29/03/2009 02:30 depend on its
    // clock change.
    void SetUp() override { test::useMadridTime(); }
};

TEST_P(DateText, IsCompletedThenCheckedAsTheDialogDoes)
{
    const TextCase& c = GetParam();
    const QString completed = completeDateText(QString::fromLatin1(c.typed));
    EXPECT_EQ(completed, QString::fromLatin1(c.completed));
    // The parser gets the completed text, not the typed one, and only acceptance is checked here,
    // not the moment.
    EXPECT_EQ(dateTextToEpoch(completed).has_value(), c.valid);
}

// Completion goes by length alone: 10 characters gain " 12:00:00", 16 gain ":00", and other
// lengths stay as typed. It does not look at the content, so "32/03/2008" is completed too and is
// refused only by the parser.
INSTANTIATE_TEST_SUITE_P(Cases, DateText,
    ::testing::Values(TextCase {"15/03/2008", "15/03/2008 12:00:00", true},
        TextCase {"15/03/2008 10:30", "15/03/2008 10:30:00", true},
        TextCase {"15/03/2008 10:30:15", "15/03/2008 10:30:15", true},
        TextCase {"15/3/2008", "15/3/2008", false}, // 9 characters: no completion
        TextCase {"32/03/2008", "32/03/2008 12:00:00", false},
        TextCase {"31/02/2008", "31/02/2008 12:00:00", false},
        TextCase {"29/02/2009", "29/02/2009 12:00:00", false},
        TextCase {"29/02/2008", "29/02/2008 12:00:00", true},
        TextCase {"00/00/0000 00:00:00", "00/00/0000 00:00:00", false},
        TextCase {"31/12/9999 23:59:59", "31/12/9999 23:59:59", true},
        TextCase {"01/01/0099", "01/01/0099 12:00:00", false},
        TextCase {"15/03/2008 24:00", "15/03/2008 24:00:00", false},
        TextCase {"15-03-2008", "15-03-2008 12:00:00", false},
        TextCase {"15/03/2008 1:30:00", "15/03/2008 1:30:00", false},
        // The hour Madrid skips at the change to summer time.
        TextCase {"29/03/2009 02:30", "29/03/2009 02:30:00", false},
        TextCase {"29/03/2009 01:59:59", "29/03/2009 01:59:59", true},
        TextCase {"29/03/2009 03:00", "29/03/2009 03:00:00", true}));

TEST(LocalTime, ARepeatedHourIsTheEarlierOfItsTwoMoments)
{
    // A plain TEST has no fixture to set the zone, so it must come before the first conversion.
    test::useMadridTime();
    // 25/10/2009 02:30 happens at 00:30 UTC (summer time) and again at 01:30 UTC.
    EXPECT_EQ(dateTextToEpoch(u"25/10/2009 02:30:00"), std::int64_t(1256430600));
    // Outside the changes a reading has one moment, and it reads back the same.
    const std::optional<std::int64_t> t = dateTextToEpoch(u"15/03/2008 10:30:00");
    ASSERT_TRUE(t);
    // Madrid is one hour ahead of UTC in mid-March, so this is 09:30 UTC.
    EXPECT_EQ(*t, std::int64_t(1205573400));
    EXPECT_EQ(formatDialog(epochToLocal(*t)), QStringLiteral("15/03/2008 10:30:00"));
    EXPECT_EQ(formatCatalogue(epochToLocal(*t)), QStringLiteral("2008/03/15 10:30:00"));
}

TEST(LocalTime, OnlyAReadingTheZoneSkipsIsToldSo)
{
    test::useMadridTime();
    const struct {
        const char16_t* text;
        const char* message; // empty: no refusal of this kind
    } cases[] = {
        {u"30/03/2008 02:30:00",
            "La hora 02:30 del 30/03/2008 no existe en la zona horaria local (cambio de hora)."},
        {u"30/03/2008 02:59:59",
            "La hora 02:59:59 del 30/03/2008 no existe en la zona horaria local (cambio de hora)."},
        {u"30/03/2008 01:59:59", ""},
        {u"30/03/2008 03:00:00", ""},
        {u"26/10/2008 02:30:00", ""}, // repeated, not skipped
        {u"31/02/2008 02:30:00", ""}, // no such day: the format's refusal
        {u"30/03/2008 2:30", ""},
    };
    // The two readings either side of the gap, 01:59:59 and 03:00:00, pin its limits. The message
    // shows seconds only when they are not zero: 02:30, but 02:59:59.
    for (const auto& c : cases)
        EXPECT_EQ(skippedTimeMessage(QStringView(c.text)), QString::fromUtf8(c.message))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(LocalTime, ThePrefixIsTheLocalDayOfTheNewTime)
{
    test::useMadridTime();
    // 00:30 on 15/03 in Madrid is still 14/03 in UTC: the name must follow the local day.
    const std::int64_t t = *dateTextToEpoch(u"15/03/2008 00:30:00");
    // The prefix is put in front of the day already there, not in its place.
    EXPECT_EQ(prefixedPath(QStringLiteral("/f/20080312_IMG_0001.JPG"), t),
        QStringLiteral("/f/20080315_20080312_IMG_0001.JPG"));
}

} // namespace
