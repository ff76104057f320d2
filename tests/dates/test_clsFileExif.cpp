// SPDX-License-Identifier: GPL-3.0-or-later
// The verdict on photos with EXIF dates: which tag is used, the hour rule after cutting to minutes,
// and the name rule rescuing a photo whose EXIF disagrees.
#include "DatesFixture.h"
#include "ImprimirQt.h"
#include "catalogue/clsFile.h"

using lumetra::clsFile;

namespace {

// Builds a local time, the same kind that the file times are written and compared in.
QDateTime fFecha(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// One photo and its expected analysis. A tag of std::nullopt is left out of the photo, which
// differs from a tag that is present but holds zeros. An invalid exifEsperado stands for the empty
// date.
struct CasoExif {
    const char* descripcion;
    const char* nombre;
    QDateTime fichero;
    std::optional<std::string> tag0132;
    std::optional<std::string> tag9003;
    QDateTime exifEsperado;
    bool coincideExif;
    bool coincideNombre;
};

void PrintTo(const CasoExif& c, std::ostream* os)
{
    *os << c.descripcion;
}

class ExifVerdict : public ::testing::TestWithParam<CasoExif> { };

TEST_P(ExifVerdict, Analyses)
{
    const CasoExif& c = GetParam();
    QTemporaryDir dir;
    const QString strRuta = dir.filePath(QString::fromUtf8(c.nombre));
    // EXIF data may be little-endian (II) or big-endian (MM), and each row has to give the same
    // result in both. The second photo overwrites the first, and a new clsFile reads it.
    for (const bool intel : {true, false}) {
        SCOPED_TRACE(intel ? "II" : "MM");
        fixture::fEscribir(strRuta, fixture::fFoto(c.tag0132, c.tag9003, intel), c.fichero);
        clsFile f;
        f.fCargar(strRuta);
        EXPECT_TRUE(f.bolDatos());
        EXPECT_EQ(f.datFile(), c.fichero);
        // The table writes "no date" as {}, while clsFile reports it as the date of 1899, so the
        // one is turned into the other here.
        EXPECT_EQ(f.datExif(), c.exifEsperado.isValid() ? c.exifEsperado : clsFile::fFechaVacia());
        EXPECT_EQ(f.bolCoincideExif(), c.coincideExif);
        EXPECT_EQ(f.bolCoincideNombre(), c.coincideNombre);
        // Either match is enough for a correct date, so the table needs no column for the verdict.
        EXPECT_EQ(f.bolFechaCorrecta(), c.coincideExif || c.coincideNombre);
    }
}

const std::string k1830 = "2009:07:15 18:30:00";
// The same moment as k1830 in its other form; change both together.
const QDateTime d1830 = fFecha(2009, 7, 15, 18, 30);

// Tag 0132 is the modification date and 9003 the original date. In "9003 wins over 0132" the
// file's time equals 0132 to the second, yet the verdict is false, because only 23:30 from 9003 is
// compared. In "seconds are cut, not rounded" 10:00:59 becomes 10:00, exactly an hour before
// 11:00; rounding to 10:01 would pass as well, at 59 minutes.
INSTANTIATE_TEST_SUITE_P(Casos, ExifVerdict,
    ::testing::Values(CasoExif {"45 minutes after", "DSC_0001.JPG", fFecha(2009, 7, 15, 19, 15), k1830, k1830,
                          d1830, true, false},
        CasoExif {"45 minutes before", "DSC_0001.JPG", fFecha(2009, 7, 15, 17, 45), k1830, k1830, d1830, true,
            false},
        CasoExif {"61 minutes after", "DSC_0001.JPG", fFecha(2009, 7, 15, 19, 31), k1830, k1830, d1830, false,
            false},
        CasoExif {"61 minutes before", "DSC_0001.JPG", fFecha(2009, 7, 15, 17, 29), k1830, k1830, d1830,
            false, false},
        CasoExif {"61 minutes off, the name carries the day", "IMG_20090715_1.jpg",
            fFecha(2009, 7, 15, 19, 31), k1830, k1830, d1830, false, true},
        CasoExif {"seconds are cut, not rounded", "DSC_0001.JPG", fFecha(2009, 7, 15, 10, 0, 59),
            "2009:07:15 11:00:00", "2009:07:15 11:00:00", fFecha(2009, 7, 15, 11, 0), true, false},
        CasoExif {"only 0132", "DSC_0001.JPG", fFecha(2009, 7, 15, 18, 40), k1830, std::nullopt, d1830, true,
            false},
        CasoExif {"9003 wins over 0132", "DSC_0001.JPG", fFecha(2009, 7, 15, 18, 30), k1830,
            "2009:07:15 23:30:00", fFecha(2009, 7, 15, 23, 30), false, false},
        CasoExif {"9003 of zeros falls back to 0132", "DSC_0001.JPG", fFecha(2009, 7, 15, 18, 30), k1830,
            "0000:00:00 00:00:00", d1830, true, false},
        CasoExif {"no date tags", "DSC_0001.JPG", fFecha(2009, 7, 15, 18, 30), std::nullopt, std::nullopt, {},
            false, false},
        CasoExif {"a day apart at the same hour", "DSC_0001.JPG", fFecha(2009, 7, 16, 18, 30), k1830, k1830,
            d1830, false, false},
        CasoExif {"across midnight", "DSC_0001.JPG", fFecha(2009, 7, 16, 0, 15), "2009:07:15 23:30:00",
            "2009:07:15 23:30:00", fFecha(2009, 7, 15, 23, 30), true, false},
        // Local offsets of old dates are odd; the comparison is on the clock readings.
        CasoExif {"a photo of 1905", "scan.jpg", fFecha(1905, 3, 1, 12, 20), "1905:03:01 12:00:00",
            "1905:03:01 12:00:00", fFecha(1905, 3, 1, 12, 0), true, false}));

TEST(ClsFileExif, KeepsBothExifDatesApart)
{
    QTemporaryDir dir;
    const QString strRuta = dir.filePath(QStringLiteral("DSC_0001.JPG"));
    // The two dates lie two seconds apart but in different years, so swapped tags would show at
    // once. The original is the one that datExif returns.
    fixture::fEscribir(strRuta, fixture::fFoto("2010:01:01 00:00:00", "2009:12:31 23:59:58"), d1830);
    clsFile f;
    f.fCargar(strRuta);
    EXPECT_EQ(f.datExifModificacion(), fFecha(2010, 1, 1, 0, 0));
    EXPECT_EQ(f.datExifOriginal(), fFecha(2009, 12, 31, 23, 59, 58));
    EXPECT_EQ(f.datExif(), f.datExifOriginal());
    // The next file starts from nothing.
    fixture::fEscribir(strRuta, fixture::fFoto(std::nullopt, std::nullopt), d1830);
    // The same object and path are used again, now without tags, so a date left over from the
    // first load would show.
    f.fCargar(strRuta);
    EXPECT_EQ(f.datExifModificacion(), clsFile::fFechaVacia());
    EXPECT_EQ(f.datExifOriginal(), clsFile::fFechaVacia());
}

} // namespace
