// SPDX-License-Identifier: GPL-3.0-or-later
// The date analysis of one file: the name rule, the one-hour rule and the verdict on real files.
#include "ImprimirQt.h"
#include "catalogue/clsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumetra::clsFile;

namespace {

// Takes day, month, year, the reverse of QDate's own constructor, so fDia(20, 9, 715) is 20
// September 715. Swapping the arguments of one call gives another date or an invalid one, without
// a compile error.
QDate fDia(int d, int m, int y)
{
    return QDate(y, m, d);
}

// Writes a file with the given content and modification time (local).
QString fCrear(const QTemporaryDir& dir, const QString& strNombre, const QDateTime& datModificado,
    const QByteArray& contenido = "x")
{
    // The file lives in the caller's temporary folder and is removed with it. A name used twice is
    // overwritten, since opening with WriteOnly alone truncates.
    const QString strRuta = dir.filePath(strNombre);
    QFile f(strRuta);
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void. After a failure the path is still returned.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenido);
    // Written bytes reach the file before its time is set, or closing would move the time again.
    f.flush();
    // setFileTime works on the open file, so it has to stand between the flush and the close.
    EXPECT_TRUE(f.setFileTime(datModificado, QFileDevice::FileModificationTime));
    f.close();
    return strRuta;
}

// One name and its two expected readings: nombre1 year first, nombre2 day first. An empty {} is an
// invalid QDate and means that this reading gives no date.
struct CasoNombre {
    const char* nombre;
    QDate nombre1;
    QDate nombre2;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoNombre. Failures then show the file name instead of the struct's raw bytes.
void PrintTo(const CasoNombre& c, std::ostream* os)
{
    *os << c.nombre;
}

class NameRule : public ::testing::TestWithParam<CasoNombre> { };

TEST_P(NameRule, ReadsBothOrders)
{
    const CasoNombre& c = GetParam();
    // Both start invalid, and two invalid QDates compare equal, so a row with {} passes when no
    // date comes back.
    QDate d1, d2;
    clsFile::fFechasNombre(QString::fromUtf8(c.nombre), d1, d2);
    EXPECT_EQ(d1, c.nombre1);
    EXPECT_EQ(d2, c.nombre2);
}

// The first eight digits of the name are read twice. 25122014 fails year first, as month 20 of the
// year 2512, but holds day first as 25 December 2014. vid_2009071.mp4 reaches eight digits only
// with the 4 of mp4, while clip_200907.mp4 stops at seven and gives nothing. Digits after the
// eighth, such as _1830, change nothing.
INSTANTIATE_TEST_SUITE_P(Casos, NameRule,
    ::testing::Values(
        // 20/09/0715 is a real day of the year 715.
        CasoNombre {"IMG_20090715_183000.jpg", fDia(15, 7, 2009), fDia(20, 9, 715)},
        CasoNombre {"25122014.avi", {}, fDia(25, 12, 2014)}, CasoNombre {"DSC_0001.JPG", {}, {}},
        CasoNombre {"20090715_1830.mp4", fDia(15, 7, 2009), fDia(20, 9, 715)},
        // Digits need not be adjacent, and those of the extension count.
        CasoNombre {"a2b0c0d9 07-1x.3gp", fDia(13, 7, 2009), fDia(20, 9, 713)},
        CasoNombre {"vid_2009071.mp4", fDia(14, 7, 2009), fDia(20, 9, 714)},
        CasoNombre {"clip_200907.mp4", {}, {}},
        // Years below 100 are not dates; 29 February only in leap years.
        CasoNombre {"00991231.jpg", {}, {}}, CasoNombre {"31120099.jpg", {}, {}},
        CasoNombre {"29022011.jpg", {}, {}}, CasoNombre {"29022012.jpg", {}, fDia(29, 2, 2012)},
        CasoNombre {"20120229.jpg", fDia(29, 2, 2012), fDia(20, 12, 229)},
        // Both readings can hold at once.
        CasoNombre {"01012001.jpg", {}, fDia(1, 1, 2001)},
        CasoNombre {"10101010.jpg", fDia(10, 10, 1010), fDia(10, 10, 1010)},
        CasoNombre {"sin fecha.jpg", {}, {}}, CasoNombre {"", {}, {}}));

// Only the EXIF side has a day of its own; the file's time is put on the fixed day of the test.
struct CasoHora {
    QTime fichero;
    QDate diaExif;
    QTime exif;
    bool dentro;
};

TEST(HourRule, CutsToMinutesAndAllowsOneHour)
{
    const QDate dia(2009, 7, 15);
    // The pairs at 45 and 61 minutes run in both directions, as the gap has no sign. 9:59:59
    // against 11:00:00 is cut to 9:59 and 11:00, which makes 61 minutes and fails. From 23:30 to
    // 0:20 on the next day is 50 minutes and passes.
    const CasoHora casos[] = {
        {QTime(10, 0), dia, QTime(10, 45), true},
        {QTime(10, 45), dia, QTime(10, 0), true},
        {QTime(10, 0), dia, QTime(11, 1), false},
        {QTime(11, 1), dia, QTime(10, 0), false},
        // 10:00:59 and 11:00:00 are 10:00 and 11:00 once cut: exactly an hour.
        {QTime(10, 0, 59), dia, QTime(11, 0, 0), true},
        {QTime(10, 0, 0), dia, QTime(11, 0, 59), true},
        {QTime(9, 59, 59), dia, QTime(11, 0, 0), false},
        // Across midnight the day counts.
        {QTime(23, 30), dia.addDays(1), QTime(0, 20), true},
        {QTime(23, 30), dia.addDays(1), QTime(0, 31), false},
        {QTime(10, 0), dia.addDays(1), QTime(10, 0), false},
        {QTime(10, 0), dia.addYears(-1), QTime(10, 0), false},
    };
    for (const CasoHora& c : casos) {
        const clsFile::Reloj fichero {dia, c.fichero};
        const clsFile::Reloj exif {c.diaExif, c.exif};
        EXPECT_EQ(clsFile::fDentroDeUnaHora(fichero, exif), c.dentro)
            << c.fichero.toString().toStdString() << " vs " << c.diaExif.toString().toStdString() << " "
            << c.exif.toString().toStdString();
    }
    // An empty EXIF side has to give false, or a photo without a date would count as agreeing.
    EXPECT_FALSE(clsFile::fDentroDeUnaHora({dia, QTime(10, 0)}, {}));
}

TEST(ClsFile, FreshAndMissingFileHoldTheEmptyDate)
{
    const QDateTime vacia = clsFile::fFechaVacia();
    // The empty date is a valid QDateTime, the day zero of OLE Automation dates. Code that looks
    // for a missing date must therefore compare with fFechaVacia(); isValid() would not tell.
    EXPECT_EQ(vacia, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));

    QTemporaryDir dir;
    clsFile f;
    // An empty path, a file that does not exist and a folder all have to end without data. The
    // missing file carries 20090715 in its name, which shows that a name alone fills no date.
    for (const QString& strRuta :
        {QString(), dir.filePath(QStringLiteral("20090715_no_existe.jpg")), dir.path()}) {
        f.fCargar(strRuta);
        EXPECT_FALSE(f.bolDatos()) << strRuta.toStdString();
        EXPECT_FALSE(f.bolFechaCorrecta());
        EXPECT_TRUE(f.strFilePath().isEmpty());
        EXPECT_TRUE(f.strFileName().isEmpty());
        for (const QDateTime& d : {f.datFile(), f.datExif(), f.datExifModificacion(), f.datExifOriginal(),
                 f.datNombre1(), f.datNombre2()})
            EXPECT_EQ(d, vacia);
    }
}

struct CasoVideo {
    QDateTime modificado;
    bool correcta;
};

// The name stays the same in each row and only the modification time moves, so the verdict turns
// on the day alone: 23:59:59 on the 15th still matches, and one second later it does not.
TEST(ClsFile, VideoWithoutExifRestsOnTheName)
{
    QTemporaryDir dir;
    const CasoVideo casos[] = {
        {QDateTime(QDate(2009, 7, 15), QTime(0, 0)), true},
        {QDateTime(QDate(2009, 7, 15), QTime(18, 30, 12)), true},
        {QDateTime(QDate(2009, 7, 15), QTime(23, 59, 59)), true},
        {QDateTime(QDate(2009, 7, 16), QTime(0, 0)), false},
        {QDateTime(QDate(2009, 7, 14), QTime(23, 59, 59)), false},
    };
    clsFile f;
    for (const CasoVideo& c : casos) {
        // Each round rewrites the same path and loads it into the same object, so fCargar has to
        // read the time afresh even when the path has not changed.
        const QString strRuta = fCrear(dir, QStringLiteral("20090715_1830.mp4"), c.modificado);
        f.fCargar(strRuta);
        SCOPED_TRACE(c.modificado.toString().toStdString());
        EXPECT_TRUE(f.bolDatos());
        EXPECT_EQ(f.strFilePath(), strRuta);
        EXPECT_EQ(f.strFileName(), QStringLiteral("20090715_1830.mp4"));
        EXPECT_EQ(f.datFile(), c.modificado);
        EXPECT_EQ(f.datExif(), clsFile::fFechaVacia());
        // A date from the name is held as midnight of its day.
        EXPECT_EQ(f.datNombre1(), QDateTime(QDate(2009, 7, 15), QTime(0, 0)));
        EXPECT_FALSE(f.bolCoincideExif());
        EXPECT_EQ(f.bolCoincideNombre(), c.correcta);
        EXPECT_EQ(f.bolFechaCorrecta(), c.correcta);
    }
}

TEST(ClsFile, NameDateOfTheYear715NeverMatchesButIsOffered)
{
    QTemporaryDir dir;
    clsFile f;
    f.fCargar(
        fCrear(dir, QStringLiteral("IMG_20090715_183000.jpg"), QDateTime(QDate(2009, 7, 15), QTime(18, 30))));
    EXPECT_TRUE(f.bolFechaCorrecta());
    // The year 715 lies before the empty date of 1899, so a check for "later than empty" would
    // lose this date. Only inequality tells the two apart.
    EXPECT_EQ(f.datNombre2(), QDateTime(QDate(715, 9, 20), QTime(0, 0)));
    EXPECT_NE(f.datNombre2(), clsFile::fFechaVacia());
    EXPECT_EQ(f.datNombre2().date(), QDate(715, 9, 20));
}

TEST(ClsFile, NeitherExifNorNameIsNeverCorrect)
{
    QTemporaryDir dir;
    clsFile f;
    // Four digits make no date and the content "x" holds no EXIF, so nothing is left to agree with
    // the file's time.
    f.fCargar(fCrear(dir, QStringLiteral("DSC_0001.JPG"), QDateTime(QDate(2010, 1, 1), QTime(12, 0))));
    EXPECT_TRUE(f.bolDatos());
    EXPECT_FALSE(f.bolFechaCorrecta());
    EXPECT_EQ(f.datNombre1(), clsFile::fFechaVacia());
    EXPECT_EQ(f.datNombre2(), clsFile::fFechaVacia());
}

TEST(ClsFile, ResetForgetsTheRememberedNameAndTheNewPath)
{
    QTemporaryDir dir;
    const QString strA
        = fCrear(dir, QStringLiteral("20090715.jpg"), QDateTime(QDate(2009, 7, 15), QTime(9, 0)));
    // Both files share one modification time. If the name date of the first survived the second
    // load, it would match and the verdict would wrongly be true.
    const QString strB = fCrear(dir, QStringLiteral("otro.avi"), QDateTime(QDate(2009, 7, 15), QTime(9, 0)));
    clsFile f;
    f.fCargar(strA);
    EXPECT_EQ(f.strFileName(), QStringLiteral("20090715.jpg"));
    f.setStrFilePathNew(dir.filePath(QStringLiteral("20090716_20090715.jpg")));
    EXPECT_EQ(f.strFilePathNew(), dir.filePath(QStringLiteral("20090716_20090715.jpg")));
    f.fCargar(strB);
    EXPECT_EQ(f.strFileName(), QStringLiteral("otro.avi"));
    // Loading another file also drops the new path, which belonged to the file before.
    EXPECT_TRUE(f.strFilePathNew().isEmpty());
    EXPECT_FALSE(f.bolFechaCorrecta());
    f.fReset();
    EXPECT_FALSE(f.bolDatos());
    EXPECT_TRUE(f.strFileName().isEmpty());
    EXPECT_EQ(f.datFile(), clsFile::fFechaVacia());
}

} // namespace
