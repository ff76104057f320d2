// SPDX-License-Identifier: GPL-3.0-or-later
// The filter's rules: the date boxes, the criteria check, the text match and the rows kept.

#include "catalogue/FilterRules.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumetra;

namespace {

// Writes a file of a given size, then sets its modification time. The flush comes first because
// bytes still in the buffer would reach the disk later and move the time again. A failed assertion
// ends this helper alone, and the calling test goes on with its failure recorded.
void fCrear(const QString& strRuta, const QDateTime& fecha, int intBytes = 10)
{
    QFile f(strRuta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(QByteArray(intBytes, 'x')), intBytes);
    f.flush();
    ASSERT_TRUE(f.setFileTime(fecha, QFileDevice::FileModificationTime));
}

// Builds criteria through the same check as the dialog's input. On a refusal the expectation
// records the failure and default criteria are returned, so the caller never dereferences an
// error.
FilterCriteria fCriterios(const QString& desde, const QString& hasta, const QString& texto,
    TextMode modo = TextMode::And, bool carpeta = false)
{
    auto r = validateFilter(desde, hasta, texto, modo, carpeta);
    EXPECT_TRUE(r.ok());
    return r ? *r : FilterCriteria();
}

// Gives the refusal as text, with an empty string for accepted input, so one comparison covers
// both outcomes.
QString fMensaje(const QString& desde, const QString& hasta, const QString& texto)
{
    auto r = validateFilter(desde, hasta, texto, TextMode::And, false);
    return r ? QString() : QString::fromUtf8(refusalText(r.error()));
}

} // namespace

TEST(FilterDateBox, Readings)
{
    // A null error means the box is accepted, and an empty date with a null error is a blank box.
    // Two-digit years split at 50: "311249" reads as 2049 and "010150" as 1950. An impossible day
    // typed as digits, "310208", is an invalid date, while "31/02/2008" counts as a wrong format.
    struct Caso {
        const char* texto;
        QDate fecha;
        const char* error;
    } casos[] = {
        {"010108", {2008, 1, 1}, nullptr},
        {"010150", {1950, 1, 1}, nullptr},
        {"311249", {2049, 12, 31}, nullptr},
        {"290200", {2000, 2, 29}, nullptr},
        {"15/03/2008", {2008, 3, 15}, nullptr},
        {"310208", {}, kMsgFechaNoValida},
        {"000000", {}, kMsgFechaNoValida},
        {"ab12cd", {}, kMsgFechaNoValida},
        {"1508", {}, kMsgFormatoDDMMYY},
        {"1503081", {}, kMsgFormatoDDMMYY},
        {"31/02/2008", {}, kMsgFormatoDDMMYY},
        {"", {}, nullptr},
    };
    for (const Caso& c : casos) {
        const auto r = readDateBox(QString::fromLatin1(c.texto));
        // The result holds an optional date inside an expected one, so a refusal and a blank box
        // both end as a null date here. The message comparison below tells the two apart.
        EXPECT_EQ(r ? r->value_or(QDate()) : QDate(), c.fecha) << c.texto;
        // Messages compared as texts: a literal's address may differ between units.
        EXPECT_EQ(std::string(r ? "" : refusalText(r.error())), std::string(c.error ? c.error : ""))
            << c.texto;
    }
    // The text offered for editing is six digits again, and text that is no date gives an empty
    // box. The shown form has a four-digit year, which keeps 1950 distinct from 2050.
    EXPECT_EQ(dateBoxEditText(QStringLiteral("15/03/2008")), QStringLiteral("150308"));
    EXPECT_EQ(dateBoxEditText(QStringLiteral("hola")), QString());
    EXPECT_EQ(dateBoxShownText(QDate(1950, 1, 1)), QStringLiteral("01/01/1950"));
}

TEST(FilterCheck, MessagesAndBounds)
{
    EXPECT_EQ(fMensaje({}, {}, {}), QString::fromUtf8(kMsgSinFiltro));
    // Each date is valid alone; the refusal comes from their order, 15 March before 10 March.
    EXPECT_EQ(fMensaje(QStringLiteral("150308"), QStringLiteral("100308"), {}),
        QString::fromUtf8(kMsgFechaFinalMenor));
    EXPECT_EQ(fMensaje(QStringLiteral("1508"), {}, {}), QString::fromUtf8(kMsgFormatoDDMMYY));
    EXPECT_EQ(fMensaje({}, QStringLiteral("310208"), {}), QString::fromUtf8(kMsgFechaNoValida));
    // A comma alone is a search text, which trims to no terms.
    EXPECT_EQ(fMensaje({}, {}, QStringLiteral(",")), QString());

    // With a date and a text both given, the date decides the kind of filter.
    const FilterCriteria solo = fCriterios(QStringLiteral("010108"), {}, QStringLiteral("playa"));
    EXPECT_TRUE(solo.bolPorFecha);
    EXPECT_EQ(solo.desde, QDate(2008, 1, 1));
    // A blank end date becomes the last day of 2100, and a blank start date, below, the first day
    // of 1901, so one date alone makes an open range.
    EXPECT_EQ(solo.hasta, QDate(2100, 12, 31));
    const FilterCriteria hasta = fCriterios({}, QStringLiteral("150308"), {});
    EXPECT_EQ(hasta.desde, QDate(1901, 1, 1));
    // The upper bound is exclusive: for 15 March it is local midnight at the start of 16 March,
    // which keeps the whole of the 15th inside.
    EXPECT_EQ(hasta.lngHastaExcluido, QDateTime(QDate(2008, 3, 16), QTime(0, 0)).toSecsSinceEpoch());
}

TEST(FilterText, Terms)
{
    // Outer blanks and the trailing comma go; the comma between two terms stays, since it is what
    // splits them.
    EXPECT_EQ(trimSearchText(QStringLiteral("  playa, 2008, ")), QStringLiteral("playa, 2008"));
    EXPECT_EQ(searchTerms(QStringLiteral("playa, 2008")),
        (QStringList {QStringLiteral("PLAYA"), QStringLiteral("2008")}));
    // After trimming nothing is left, and nothing splits into zero terms, not into one empty term.
    // The two match differently, as the Or cases of the next test show.
    EXPECT_TRUE(searchTerms(trimSearchText(QStringLiteral(","))).isEmpty());
    // An empty piece between two commas is kept as a term, so this gives three.
    EXPECT_EQ(searchTerms(QStringLiteral("a,,b")).size(), 3);
}

TEST(FilterText, CoincideTexto)
{
    const QStringList playa2008 = searchTerms(QStringLiteral("playa, 2008"));
    // And needs each term in the name, Or needs one, Nor needs none. With PLAYA and 2008,
    // "playa_2007.jpg" holds just the first: And refuses it, Or keeps it and Nor refuses it.
    struct Caso {
        const char* nombre;
        QStringList terminos;
        TextMode modo;
        bool esperado;
    } casos[] = {
        {"IMG_playa_2008.jpg", playa2008, TextMode::And, true},
        {"playa_2007.jpg", playa2008, TextMode::And, false},
        {"IMG_playa_2008.jpg", playa2008, TextMode::Or, true},
        {"playa_2007.jpg", playa2008, TextMode::Or, true},
        {"IMG_playa_2008.jpg", playa2008, TextMode::Nor, false},
        {"playa_2007.jpg", playa2008, TextMode::Nor, false},
        {"campo_2007.jpg", playa2008, TextMode::Nor, true},
        // The extension is not searched.
        {"foto.jpg", searchTerms(QStringLiteral("jpg")), TextMode::And, false},
        // Plain text: no pattern characters.
        {"a.b(c)*.jpg", searchTerms(QStringLiteral("b(c)*")), TextMode::And, true},
        {"axbc.jpg", searchTerms(QStringLiteral(".b")), TextMode::And, false},
        {"Ñandú.jpg", searchTerms(QStringLiteral("ñANDÚ")), TextMode::And, true},
        // An empty term is in every name.
        {"zz.jpg", searchTerms(QStringLiteral("a,,b")), TextMode::Or, true},
        {"zz.jpg", searchTerms(QStringLiteral("a,,b")), TextMode::Nor, false},
        // No terms: And and Nor keep, Or drops.
        {"zz.jpg", {}, TextMode::And, true},
        {"zz.jpg", {}, TextMode::Or, false},
        {"zz.jpg", {}, TextMode::Nor, true},
        {"ab", searchTerms(QStringLiteral("a")), TextMode::And, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(fCoincideTexto(QString::fromUtf8(c.nombre), c.terminos, c.modo), c.esperado)
            << c.nombre << " " << int(c.modo);

    // Ten thousand terms, T0 to T9999. The name contains T9999, and also T9, T99 and T999, so Or
    // passes; T0 is absent, so And fails.
    QStringList muchos;
    for (int i = 0; i < 10000; ++i)
        muchos << QStringLiteral("T%1").arg(i);
    const QStringList terminos = searchTerms(muchos.join(QLatin1Char(',')));
    EXPECT_EQ(terminos.size(), 10000);
    EXPECT_TRUE(fCoincideTexto(QStringLiteral("x_t9999_.jpg"), terminos, TextMode::Or));
    EXPECT_FALSE(fCoincideTexto(QStringLiteral("x_t9999_.jpg"), terminos, TextMode::And));
}

// The byte test on a record's path gives what fCoincideTexto gives on the list's name (or full path),
// for every mode: ASCII and not, short names, empty terms, and texts whose upper case changes length.
TEST(FilterText, RecordTestAgreesWithCoincideTexto)
{
    const char* rutas[] = {"/f/2008/IMG_playa_2008.jpg", "/f/2008/playa_2007.JPG", "/f/Ñandú/Ñandú.jpg",
        "/f/x/straße.jpg", "/f/x/STRASSE.jpg", "/f/x/ab", "/f/x/abcd", "/f/x/abcde", "/f/x/a.b(c)*.jpg",
        "/f/playa/campo.jpg", "/f/x/ıi.jpg", "sin_barra_2008.jpg", "/f/x/ñandu_2008.jpg"};
    // Some texts match only through case mapping: the upper case of "ß" is "SS", two letters from
    // one. "playa" is found in just the folder part of "/f/playa/campo.jpg", so the folder flag
    // changes that answer.
    const char* textos[]
        = {"playa, 2008", "jpg", "ñANDÚ", "ss", "ß", "a,,b", "", "b(c)*", "playa", "I", "A", "e", "2008,ñ"};
    for (const char* t : textos) {
        for (TextMode modo : {TextMode::And, TextMode::Or, TextMode::Nor}) {
            for (bool bolCarpeta : {false, true}) {
                // The criteria are filled by hand, not through validateFilter, because an empty
                // text with no dates would be refused there and could not be tried here.
                FilterCriteria c;
                c.terminos = searchTerms(trimSearchText(QString::fromUtf8(t)));
                c.modo = modo;
                c.bolCarpeta = bolCarpeta;
                const RecordTextTest prueba(c);
                for (const char* r : rutas) {
                    const QString ruta = QString::fromUtf8(r);
                    // For a path without a slash lastIndexOf gives -1, so the name starts at 0 and
                    // is the whole path.
                    const QString nombre = ruta.mid(ruta.lastIndexOf(QLatin1Char('/')) + 1);
                    EXPECT_EQ(prueba.passes(QByteArrayView(r)),
                        fCoincideTexto(bolCarpeta ? ruta : nombre, c.terminos, modo))
                        << r << " [" << t << "] " << int(modo) << " " << bolCarpeta;
                }
            }
        }
    }
    // In a date filter the terms do not count: "nada" is not in the name, yet the record passes
    // the text test.
    FilterCriteria fechas;
    fechas.bolPorFecha = true;
    fechas.terminos = searchTerms(QStringLiteral("nada"));
    EXPECT_TRUE(RecordTextTest(fechas).passes("/f/x/IMG_1.jpg"));
}

TEST(FilterRows, DatesTextsAndMissingFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("IMG_playa_2008.jpg"));
    const QString b = dir.filePath(QStringLiteral("playa_2007.jpg"));
    const QString c = dir.filePath(QStringLiteral("campo.jpg"));
    // This file is not created, though its row is in the list and its name holds "playa". Its
    // absence from the results below shows that a row without a file is dropped.
    const QString perdida = dir.filePath(QStringLiteral("borrada_playa.jpg"));
    // The three times surround 15 March: one inside the day, one exactly on the next midnight, one
    // a second before the day begins.
    fCrear(a, QDateTime(QDate(2008, 3, 15), QTime(18, 0)), 1234);
    fCrear(b, QDateTime(QDate(2008, 3, 16), QTime(0, 0)));
    fCrear(c, QDateTime(QDate(2008, 3, 14), QTime(23, 59, 59)));
    const QStringList rutas {a, b, c, perdida};
    // Hands filterRows the path and file name of a row by index; dates and sizes have to come from
    // the disk.
    auto fila = [&](qint64 i) { return RowText {rutas[i], rutas[i].section(QLatin1Char('/'), -1)}; };

    // The "Hasta" day counts whole; the next midnight does not. The search text is ignored.
    const auto porFecha = filterRows(
        fCriterios(QStringLiteral("150308"), QStringLiteral("150308"), QStringLiteral("campo")), 4, fila);
    // An assertion, not an expectation, since the lines below index the result.
    ASSERT_EQ(porFecha.size(), 1u);
    EXPECT_EQ(porFecha[0].strRuta, a);
    EXPECT_EQ(porFecha[0].strFecha, QStringLiteral("2008/03/15 18:00:00"));
    EXPECT_EQ(porFecha[0].lngTamano, 1234);

    const auto porTexto = filterRows(fCriterios({}, {}, QStringLiteral("playa")), 4, fila);
    ASSERT_EQ(porTexto.size(), 2u);
    EXPECT_EQ(porTexto[0].strRuta, a);
    EXPECT_EQ(porTexto[1].strRuta, b);

    // A term found only in the folder part matches every file once the folder is included.
    const QString carpeta = QDir(dir.path()).dirName();
    // The temporary folder's name is in no file name, so the first call finds nothing. With the
    // folder included the three existing files match, and the missing one still does not.
    EXPECT_EQ(filterRows(fCriterios({}, {}, carpeta), 4, fila).size(), 0u);
    EXPECT_EQ(filterRows(fCriterios({}, {}, carpeta, TextMode::And, true), 4, fila).size(), 3u);

    // Every file deleted: nothing passes.
    for (const QString& r : {a, b, c})
        ASSERT_TRUE(QFile::remove(r));
    // The range from 1 January 2000 would take in the three dates set above, so the empty result
    // comes from the files being gone.
    EXPECT_TRUE(filterRows(fCriterios(QStringLiteral("010100"), {}, {}), 4, fila).empty());
    EXPECT_TRUE(filterRows(fCriterios({}, {}, QStringLiteral("a"), TextMode::Nor), 4, fila).empty());
}
