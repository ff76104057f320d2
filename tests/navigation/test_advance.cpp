// SPDX-License-Identifier: GPL-3.0-or-later
// The jump rule of each advance mode both ways, and the go-to-date answer and landing.

#include "catalogue/AdvanceRule.h"
#include "catalogue/CatalogueModel.h"

#include <QDate>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lumetra;

namespace {

// Checks the rules that choose which row a jump lands on, without a window or a real list. Tests
// describe rows as date and folder texts; fMover turns the dates into day keys and hands
// advanceDestination two lookups by row, while fObjetivo asks only for the day a jump aims at.
// Direction 1 goes forwards and -1 backwards, and an empty Destination means no move. The
// go-to-date tests cover first the reading of the typed answer and then the row it leads to.
struct Fila {
    std::string strFecha; // yyyy/MM/dd HH:mm:ss
    std::string strCarpeta;
};

// The lookups index the vectors without a range check, so the rule may ask only for rows from 0 to
// the size less one.
Destination fMover(const std::vector<Fila>& filas, AdvanceMode modo, int dir, qint64 actual)
{
    std::vector<DayKey> dias;
    for (const Fila& f : filas)
        dias.push_back(dayKeyFromText(QString::fromStdString(f.strFecha)));
    return advanceDestination(
        modo, dir, actual, qint64(filas.size()), [&](qint64 r) { return dias[size_t(r)]; },
        [&](qint64 r) { return filas[size_t(r)].strCarpeta; });
}

// Goes from date to day key and back, so the table of target days can be written in plain dates.
QDate fObjetivo(AdvanceMode modo, int dir, QDate d)
{
    return dateOfDayKey(advanceTargetDay(modo, dir, dayKeyOf(d)));
}

} // namespace

TEST(AdvanceModes, CycleNamesAndIndicator)
{
    int m = 0;
    std::vector<int> vistos;
    // Six steps from 0 pass through the five modes and return to 0, the state with no indicator
    // text and no code.
    for (int i = 0; i < 6; ++i)
        vistos.push_back(m = nextAdvanceMode(m));
    EXPECT_EQ(vistos, (std::vector<int> {1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(advanceIndicatorText(2), QStringLiteral("[Avance por DÍA]"));
    EXPECT_EQ(advanceIndicatorText(5), QStringLiteral("[Avance por AÑO]"));
    EXPECT_TRUE(advanceIndicatorText(0).isEmpty());
    std::string codigos;
    // The codes of modes 1 to 5 are joined in order, and each is turned back into its number to
    // show that the two conversions agree.
    for (int i = 1; i <= 5; ++i) {
        codigos += *advanceModeCode(i);
        EXPECT_EQ(int(*advanceModeFromCode(*advanceModeCode(i))), i);
    }
    EXPECT_EQ(codigos, "CDSMA");
    EXPECT_FALSE(advanceModeCode(0));
}

TEST(AdvanceModes, TargetDays)
{
    // Forwards aims at the first day of the next period and backwards at the last day of the
    // previous one. Weeks start on Monday: from Wednesday 12/03/2008 the targets are Monday the
    // 17th and Sunday the 9th. From Sunday the 16th, forwards is just the next day.
    struct Caso {
        AdvanceMode modo;
        int dir;
        QDate desde, esperado;
    } casos[] = {
        {AdvanceMode::Day, 1, {2008, 3, 10}, {2008, 3, 11}},
        {AdvanceMode::Day, -1, {2008, 3, 1}, {2008, 2, 29}},
        {AdvanceMode::Week, 1, {2008, 3, 12}, {2008, 3, 17}},
        {AdvanceMode::Week, -1, {2008, 3, 12}, {2008, 3, 9}},
        {AdvanceMode::Week, 1, {2008, 3, 16}, {2008, 3, 17}},
        {AdvanceMode::Week, -1, {2008, 3, 17}, {2008, 3, 16}},
        {AdvanceMode::Month, 1, {2008, 12, 31}, {2009, 1, 1}},
        {AdvanceMode::Month, 1, {2008, 12, 1}, {2009, 1, 1}},
        {AdvanceMode::Month, -1, {2008, 3, 31}, {2008, 2, 29}},
        {AdvanceMode::Month, -1, {2008, 3, 1}, {2008, 2, 29}},
        {AdvanceMode::Year, 1, {2008, 6, 5}, {2009, 1, 1}},
        {AdvanceMode::Year, -1, {2008, 1, 1}, {2007, 12, 31}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(fObjetivo(c.modo, c.dir, c.desde), c.esperado)
            << int(c.modo) << " " << c.dir << " " << c.desde.toString().toStdString();
}

TEST(AdvanceModes, DayMovesCompareCalendarDays)
{
    const std::vector<Fila> filas {
        {"2008/03/10 08:00:00", "a/"}, {"2008/03/10 09:00:00", "a/"}, {"2008/03/12 10:00:00", "a/"}};
    // Backwards from the third row the target is the 11th: the nearest earlier row on or before it.
    EXPECT_EQ(fMover(filas, AdvanceMode::Day, -1, 2), Destination(1));
    // The target is the 11th, so the second row, still on the 10th, is passed over and the row of
    // the 12th is the first on or after it.
    EXPECT_EQ(fMover(filas, AdvanceMode::Day, 1, 0), Destination(2));
    // A row late in the evening of the day before a daylight-saving change is still that day.
    const std::vector<Fila> cambio {
        {"2008/03/29 23:59:59", "a/"}, {"2008/03/30 00:00:00", "a/"}, {"2008/03/30 03:30:00", "a/"}};
    // One second separates the first two rows, yet the second is on the next day and is the
    // landing row.
    EXPECT_EQ(fMover(cambio, AdvanceMode::Day, 1, 0), Destination(1));
    // The target is the 29th; the midnight row is on the 30th like the starting one, so it is
    // passed over.
    EXPECT_EQ(fMover(cambio, AdvanceMode::Day, -1, 2), Destination(0));
}

TEST(AdvanceModes, NotFoundShowsTheEndUnlessAlreadyThere)
{
    const std::vector<Fila> filas {
        {"2007/05/01 10:00:00", "a/"}, {"2008/01/01 10:00:00", "a/"}, {"2008/07/01 10:00:00", "a/"}};
    // The target is 01/01/2009 and no row reaches it, so the last row is shown instead; from the
    // last row itself, the next check, there is nowhere to go.
    EXPECT_EQ(fMover(filas, AdvanceMode::Year, 1, 1), Destination(2));
    EXPECT_EQ(fMover(filas, AdvanceMode::Year, 1, 2), Destination());
    EXPECT_EQ(fMover(filas, AdvanceMode::Year, -1, 0), Destination());
    // This one is a true match, not the fallback: the target is 31/12/2007 and the row of May 2007
    // lies before it.
    EXPECT_EQ(fMover(filas, AdvanceMode::Year, -1, 2), Destination(0));
    // One row: nothing moves in any mode.
    const std::vector<Fila> una {{"2008/01/01 10:00:00", "a/"}};
    // A single row is both first and last, so the fallback to an end finds itself already there.
    for (int m = 1; m <= 5; ++m)
        for (int d : {1, -1})
            EXPECT_EQ(fMover(una, AdvanceMode(m), d, 0), Destination()) << m << d;
    EXPECT_EQ(fMover({}, AdvanceMode::Day, 1, 0), Destination());
}

TEST(AdvanceModes, RowsWithoutDateNeverMatch)
{
    const std::vector<Fila> filas {
        {"2008/01/01 10:00:00", "a/"}, {"basura", "a/"}, {"2008/01/05 10:00:00", "a/"}};
    // The target is the 4th; the row without a date is stepped over and the one of the 1st is
    // taken.
    EXPECT_EQ(fMover(filas, AdvanceMode::Day, -1, 2), Destination(0));
    EXPECT_EQ(fMover(filas, AdvanceMode::Day, 1, 0), Destination(2));
    // A row without a day gives no target to aim at, so there is not even the fallback to the last
    // row.
    EXPECT_EQ(fMover(filas, AdvanceMode::Day, 1, 1), Destination());
}

// A date move reads a row's day from the list; the rule's own reader of a date text gives the same
// day, and none for a line the list does not read as a date.
TEST(AdvanceModes, TheTextReaderAndTheListGiveARowTheSameDay)
{
    // A day key is the date written as one number, 2008/03/10 giving 20080310. The time part is
    // required and the form is strict: a one-digit hour, a T in place of the space or a trailing
    // space leaves the text without a day.
    const struct {
        const char* fecha;
        DayKey dia;
    } casos[] = {
        {"2008/03/10 08:00:00", 20080310},
        {"1969/12/31 23:59:59", 19691231},
        {"2040/02/29 00:00:00", 20400229},
        {"0000/00/00 00:00:00", kSinDia},
        {"2008/03/10", kSinDia},
        {"2008/03/10 8:00:00", kSinDia},
        {"2008/03/10T08:00:00", kSinDia},
        {"2008/03/10 08:00:00 ", kSinDia},
        {"basura", kSinDia},
    };
    CatalogueModel lista(QLatin1Char('.'));
    // Rows with an unreadable date must be accepted too; otherwise row i of the list would no
    // longer be case i in the loop below.
    for (const auto& c : casos)
        ASSERT_TRUE(lista.fAgregarFila(
            QStringLiteral("/r/a.jpg"), QString::fromLatin1(c.fecha), QStringLiteral(" 1 ")));
    for (size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(casos[i].fecha);
        EXPECT_EQ(dayKeyFromText(QString::fromLatin1(casos[i].fecha)), casos[i].dia);
        EXPECT_EQ(lista.dayKey(qint64(i)), casos[i].dia);
    }
}

TEST(AdvanceModes, FolderMovesBothWays)
{
    const std::string d = "2008/01/01 10:00:00";
    // Rows 0 and 1 are folder a, 2 to 4 are b, and 5 and 6 are c.
    const std::vector<Fila> filas {
        {d, "/f/a/"}, {d, "/f/a/"}, {d, "/f/b/"}, {d, "/f/b/"}, {d, "/f/b/"}, {d, "/f/c/"}, {d, "/f/c/"}};
    EXPECT_EQ(fMover(filas, AdvanceMode::Folder, 1, 0), Destination(2));
    EXPECT_EQ(fMover(filas, AdvanceMode::Folder, 1, 3), Destination(5));
    // Inside the last folder: the last row.
    EXPECT_EQ(fMover(filas, AdvanceMode::Folder, 1, 5), Destination(6));
    EXPECT_EQ(fMover(filas, AdvanceMode::Folder, 1, 6), Destination());
    // Backwards lands on the first row of the previous folder.
    EXPECT_EQ(fMover(filas, AdvanceMode::Folder, -1, 6), Destination(2));
    EXPECT_EQ(fMover(filas, AdvanceMode::Folder, -1, 5), Destination(2));
    // From the second folder the previous one starts the list: one change, no second one, first row.
    EXPECT_EQ(fMover(filas, AdvanceMode::Folder, -1, 3), Destination(0));
    // Inside the first folder there is no previous one, so the move goes to the start of the list;
    // from row 0 it goes nowhere.
    EXPECT_EQ(fMover(filas, AdvanceMode::Folder, -1, 1), Destination(0));
    EXPECT_EQ(fMover(filas, AdvanceMode::Folder, -1, 0), Destination());
    // Folder names are compared exactly: case counts.
    const std::vector<Fila> mayus {{d, "/f/a/"}, {d, "/f/A/"}};
    EXPECT_EQ(fMover(mayus, AdvanceMode::Folder, 1, 0), Destination(1));
}

// An answer is eight digits, day, month and year, and must be a real date. The year has a lower
// limit: 0100 is taken and 0099 refused.
TEST(GoToDate, Answers)
{
    struct Caso {
        const char* respuesta;
        QDate esperado; // invalid: the box comes back
    } casos[] = {
        {"15032008", {2008, 3, 15}},
        {"29022008", {2008, 2, 29}},
        {"01019999", {9999, 1, 1}},
        {"01010100", {100, 1, 1}},
        {"3102200", {}},
        {"31022008", {}},
        {"00000000", {}},
        {"01010099", {}},
        {"abcdefgh", {}},
        {"1503200a", {}},
        {" 1032008", {}},
        {"150320080", {}},
        {"", {}},
    };
    for (const Caso& c : casos) {
        const auto d = parseGoToDate(QString::fromLatin1(c.respuesta));
        // No answer becomes an invalid QDate, which equals the invalid dates in the table, so one
        // comparison serves both kinds of case.
        EXPECT_EQ(d.value_or(QDate()), c.esperado) << c.respuesta;
    }
}

TEST(GoToDate, Landing)
{
    // The landing is the first row on or after the date: the 10th finds row 1, the first of two
    // equal days, and the 11th goes on to row 3. A date past the end gives the last row, or no
    // move when that row is already the current one.
    const std::vector<DayKey> dias {20070101, 20080310, 20080310, 20080315};
    auto dia = [&](qint64 r) { return dias[size_t(r)]; };
    EXPECT_EQ(goToDateDestination(QDate(2008, 3, 10), 0, 4, dia), Destination(1));
    EXPECT_EQ(goToDateDestination(QDate(2008, 3, 11), 0, 4, dia), Destination(3));
    EXPECT_EQ(goToDateDestination(QDate(1990, 1, 1), 3, 4, dia), Destination(0));
    EXPECT_EQ(goToDateDestination(QDate(2100, 1, 1), 0, 4, dia), Destination(3));
    EXPECT_EQ(goToDateDestination(QDate(2100, 1, 1), 3, 4, dia), Destination());
}
