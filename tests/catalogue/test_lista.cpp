// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/CatalogueModel.h"
#include "catalogue/MediaKinds.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

using namespace lumetra;

TEST(MediaKinds, ConjuntosYClaves)
{
    // A set is a run of upper-case keys between slashes, and a file's key has the same shape, so a
    // text search can settle membership. In set 2 the space between the two halves matters:
    // without it "//" would occur there, and that is the key of a file with no extension.
    EXPECT_EQ(fExtensiones(0), "/JPG/");
    EXPECT_EQ(fExtensiones(1), "/MPG/AVI/WMV/3GP/FLV/MOV/MP4/");
    EXPECT_EQ(fExtensiones(2), "/JPG/ /MPG/AVI/WMV/3GP/FLV/MOV/MP4/");
    // Numbers outside 0 to 2 give an empty set, which holds no key.
    EXPECT_EQ(fExtensiones(3), "");
    EXPECT_EQ(fExtensiones(-1), "");

    struct Caso {
        const char* ruta;
        const char* clave;
        bool foto, video;
    } casos[] = {
        {"/f/a.jpg", "/JPG/", true, false}, {"/f/a.JPG", "/JPG/", true, false},
        {"/f/a.jpeg", "/JPEG/", false, false}, {"/f/a.mpeg", "/MPEG/", false, false},
        {"/f/a.mp4", "/MP4/", false, true}, {"/f/b.3gp", "/3GP/", false, true},
        {"/f/sin", "//", false, false}, {"/f.d/sin", "//", false, false},
        {"/f/a.tar.mov", "/MOV/", false, true}, {"/f/a.", "//", false, false},
        {"/f/a.avı", "/AVı/", false, false}, {"/f/a.G/", "//", false, false},
        {"/f/a.PG", "/PG/", false, false}, // "/PG/" is no key of "/JPG/"
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(fClaveExtension(QString::fromUtf8(c.ruta)), QString::fromUtf8(c.clave)) << c.ruta;
        EXPECT_EQ(fEnConjunto(QString::fromUtf8(c.ruta), fExtensiones(0)), c.foto) << c.ruta;
        EXPECT_EQ(fEsVideo(QString::fromUtf8(c.ruta)), c.video) << c.ruta;
        EXPECT_EQ(fEnConjunto(QString::fromUtf8(c.ruta), fExtensiones(2)), c.foto || c.video) << c.ruta;
    }
}

TEST(MediaKinds, FormatosDeTelefonosSoloCuandoSeIncluyen)
{
    EXPECT_EQ(fExtensiones(0, true), "/JPG/HEIC/HEIF/JPEG/JPE/PNG/WEBP/");
    // The option widens the photo set only; the video set is the same with or without it.
    EXPECT_EQ(fExtensiones(1, true), fExtensiones(1));
    EXPECT_EQ(fExtensiones(2, true), "/JPG/HEIC/HEIF/JPEG/JPE/PNG/WEBP/ /MPG/AVI/WMV/3GP/FLV/MOV/MP4/");
    // Near misses are included on purpose: "jp" and "pn" are beginnings of members and "heics" is
    // a member with a letter more. The slashes round each key keep all three out.
    struct Caso {
        const char* ruta;
        bool foto; // with the option; without it only .jpg is a photo
        bool heif;
    } casos[] = {
        {"/f/IMG_0001.HEIC", true, true},
        {"/f/a.heif", true, true},
        {"/f/a.jpeg", true, false},
        {"/f/a.JPE", true, false},
        {"/f/Captura.png", true, false},
        {"/f/a.webp", true, false},
        {"/f/a.jpg", true, false},
        {"/f/a.jp", false, false},
        {"/f/a.heics", false, false},
        {"/f/a.pn", false, false},
        {"/f/a.gif", false, false},
        {"/f/a.mov", false, false},
    };
    for (const Caso& c : casos) {
        const QString r = QString::fromUtf8(c.ruta);
        EXPECT_EQ(fEnConjunto(r, fExtensiones(0, true)), c.foto) << c.ruta;
        // Without the option the one photo in this table is a.jpg, which is what the ending picks
        // out.
        EXPECT_EQ(fEnConjunto(r, fExtensiones(0)), c.foto && r.endsWith(QLatin1String(".jpg"))) << c.ruta;
        EXPECT_EQ(fEsHeif(r), c.heif) << c.ruta;
    }
}

TEST(CatalogueList, CeldaDeTamano)
{
    // Sizes round to the nearest KB with halves going up, (bytes + 512) / 1024: 511 gives 0, 512
    // gives 1, and 1500 gives 2012 / 1024 = 1.96, cut to 1. The number with its separators is
    // padded on the left to 11 characters, the width of "999.999.999", and " KB" follows.
    struct Caso {
        qint64 bytes;
        QChar sep;
        const char* celda;
    } casos[] = {
        {0, '.', "          0 KB"}, {1500, '.', "          1 KB"}, {1600, '.', "          2 KB"},
        {511, '.', "          0 KB"}, {512, '.', "          1 KB"}, {1234 * 1024, '.', "      1.234 KB"},
        {999 * 1024, '.', "        999 KB"}, {1000000LL * 1024, '.', "  1.000.000 KB"},
        {1000000LL * 1024, ',', "  1,000,000 KB"}, {999999999LL * 1024, '.', "999.999.999 KB"},
        {1000000000LL * 1024, '.', "1.000.000.000 KB"}, // 1 TB: wider than the fill, shown whole
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CatalogueModel::sizeText(c.bytes, c.sep), QString(c.celda)) << c.bytes;
}

namespace {

// Rows picked for their ties: two share a date, two names and two folders differ only in case, and
// 2048 and 1600 bytes both show as 2 KB. The load order matters, as the sort tests rely on it. A
// failed ASSERT leaves this function only; the caller runs on.
void fLlenar(CatalogueModel& l)
{
    ASSERT_TRUE(l.fAgregarFila("/r/b/Zeta.jpg", "2009/07/15 18:30:00", " 2048 "));
    ASSERT_TRUE(l.fAgregarFila("/r/a/alfa.jpg", "2008/01/01 00:00:00", " 1600 "));
    ASSERT_TRUE(l.fAgregarFila("/r/B/beta.mp4", "2009/07/15 18:30:00", " 5000000 "));
    ASSERT_TRUE(l.fAgregarFila("/r/a/ALFA.jpg", "2010/12/31 23:59:59", " 0 "));
}

// codigo is a Cell code, 0 path, 1 name, 2 date, and not a column of the view, where 1 is the
// date. fCelda counts rows from 1, hence the loop's bounds.
QStringList fColumna(const CatalogueModel& l, int codigo)
{
    QStringList r;
    for (qint64 i = 1; i <= l.rowTotal(); ++i)
        r << l.fCelda(i, static_cast<Cell>(codigo));
    return r;
}

} // namespace

TEST(CatalogueList, CeldasYModelo)
{
    CatalogueModel l(QLatin1Char('.'));
    // Attached while the list is empty, so that it follows every later change; in Fatal mode the
    // run is aborted at the first breach of Qt's model rules.
    QAbstractItemModelTester probador(&l, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(l.lngUltimaFila(), -1);
    fLlenar(l);
    EXPECT_EQ(l.lngUltimaFila(), 3);
    EXPECT_EQ(l.fCelda(1, Cell::Path), "/r/b/Zeta.jpg");
    EXPECT_EQ(l.fCelda(1, Cell::Name), "Zeta.jpg");
    EXPECT_EQ(l.fCelda(1, Cell::Date), "2009/07/15 18:30:00");
    EXPECT_EQ(l.fCelda(1, Cell::Size), "2 KB");
    EXPECT_EQ(l.fCelda(1, Cell::Folder), "/r/b/");
    // (5000000 + 512) / 1024 = 4883.3, cut to 4883 and split by the separator given to the
    // constructor.
    EXPECT_EQ(l.fCelda(3, Cell::Size), "4.883 KB");
    // A code past the last one, and rows 0 and 5 just outside the four, give an empty text instead
    // of failing.
    EXPECT_EQ(l.fCelda(1, static_cast<Cell>(5)), "");
    EXPECT_EQ(l.fCelda(0, Cell::Path), "");
    EXPECT_EQ(l.fCelda(5, Cell::Path), "");

    EXPECT_EQ(l.headerData(2, Qt::Horizontal).toString(), "Tamaño");
    EXPECT_EQ(l.headerData(0, Qt::Horizontal).toString(), "Nombre");
    EXPECT_EQ(l.headerData(3, Qt::Horizontal).toString(), "Carpeta");
    // The view gets the padded text of sizeText; fCelda gives the same size without the padding.
    EXPECT_EQ(l.data(l.index(0, 2)).toString(), "          2 KB");
    EXPECT_EQ(l.data(l.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    // The tick belongs to the name column, so no other column may offer a box.
    EXPECT_TRUE(l.flags(l.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(l.flags(l.index(0, 1)) & Qt::ItemIsUserCheckable);

    // Ticks: by the view (setData) and by the program (setTicked).
    EXPECT_EQ(l.fContarMarcados(), 0);
    EXPECT_TRUE(l.setData(l.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    l.setTicked(3, true);
    EXPECT_EQ(l.fContarMarcados(), 2);
    EXPECT_TRUE(l.isTicked(1));
    // Rows are counted from 0 here: the ends just outside the list hold no tick and take none.
    EXPECT_FALSE(l.isTicked(-1));
    EXPECT_TRUE(l.isTicked(3));
    l.setTicked(4, true);
    l.setTicked(-1, true);
    EXPECT_EQ(l.fContarMarcados(), 2);
    // A tick set by the program shows through the role the view reads.
    EXPECT_EQ(l.data(l.index(3, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Rows are counted from 0 here and -1 means not found, whereas fCelda would call this row 3.
    EXPECT_EQ(l.findRow("/r/B/beta.mp4"), 2);
    EXPECT_EQ(l.findRow("/r/b/beta.mp4"), -1); // paths compare exactly
    EXPECT_EQ(l.findRow("/otra/x.jpg"), -1);

    // Sizes are converted strictly.
    EXPECT_FALSE(l.fAgregarFila("/r/x.jpg", "2009/07/15 18:30:00", "12a"));
    EXPECT_FALSE(l.fAgregarFila("/r/x.jpg", "2009/07/15 18:30:00", ""));
    EXPECT_FALSE(l.fAgregarFila("/r/x.jpg", "2009/07/15 18:30:00", "-5"));
    // The three refused rows leave nothing behind.
    EXPECT_EQ(l.rowTotal(), 4);

    // Empties the rows, after which the last row is -1 again, as in a new list.
    l.fColumnas();
    EXPECT_EQ(l.rowTotal(), 0);
    EXPECT_EQ(l.lngUltimaFila(), -1);
}

TEST(CatalogueList, RutaRepetidaDaSuUltimaFila)
{
    CatalogueModel l(QLatin1Char('.'));
    ASSERT_TRUE(l.fAgregarFila("/r/a/foto.jpg", "2009/07/15 18:30:00", "1"));
    ASSERT_TRUE(l.fAgregarFila("/r/b/otra.jpg", "2008/01/01 00:00:00", "2"));
    ASSERT_TRUE(l.fAgregarFila("/r/a/foto.jpg", "2010/01/01 00:00:00", "3"));
    ASSERT_TRUE(l.fAgregarFila("/r/a/otra.jpg", "2011/01/01 00:00:00", "4"));
    // Rows 0 and 2 hold the same path; the later one is the answer.
    EXPECT_EQ(l.findRow("/r/a/foto.jpg"), 2);
    // Wherever the sort puts the two, the later row in the present order counts.
    l.stableSort(1, true);
    EXPECT_EQ(fColumna(l, 2),
        (QStringList {
            "2011/01/01 00:00:00", "2010/01/01 00:00:00", "2009/07/15 18:30:00", "2008/01/01 00:00:00"}));
    // The number is 2 again but the record is another: the 2010 row has moved to 1 and the 2009
    // row, first when loaded, is now at 2. A lookup that remembered its result from before the
    // sort would point at the wrong row for the other two paths as well, which went from 1 to 3
    // and from 3 to 0.
    EXPECT_EQ(l.findRow("/r/a/foto.jpg"), 2);
    EXPECT_EQ(l.findRow("/r/b/otra.jpg"), 3);
    EXPECT_EQ(l.findRow("/r/a/otra.jpg"), 0);
}

TEST(CatalogueList, OrdenEstableSinDistinguirMayusculas)
{
    CatalogueModel l;
    QAbstractItemModelTester probador(&l, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fLlenar(l);
    l.setTicked(2, true); // the tick travels with its row
    // A persistent index has to be moved by the model itself when rows change place; this one
    // follows beta.mp4 through all the sorts.
    const QPersistentModelIndex beta = l.index(2, 1);

    QSignalSpy antes(&l, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy despues(&l, &QAbstractItemModel::layoutChanged);
    l.stableSort(CatalogueModel::DateColumn, false);
    // Each sort announces itself once before and once after. Views and persistent indexes depend
    // on the pair, so neither signal may be missing or doubled.
    EXPECT_EQ(antes.count(), 1);
    EXPECT_EQ(despues.count(), 1);
    // Zeta.jpg and beta.mp4 share a date and stay in load order.
    EXPECT_EQ(fColumna(l, 1), (QStringList {"alfa.jpg", "Zeta.jpg", "beta.mp4", "ALFA.jpg"}));
    EXPECT_EQ(beta.row(), 2);
    EXPECT_TRUE(l.isTicked(2));

    l.stableSort(CatalogueModel::DateColumn, true); // ties keep their present order
    // Simply reversing the ascending list would have put beta.mp4 before Zeta.jpg.
    EXPECT_EQ(fColumna(l, 1), (QStringList {"ALFA.jpg", "Zeta.jpg", "beta.mp4", "alfa.jpg"}));
    EXPECT_EQ(beta.row(), 2);

    l.stableSort(CatalogueModel::NameColumn, false);
    // The two alfa names are equal without case, so the order left by the date sort decides:
    // ALFA.jpg was ahead.
    EXPECT_EQ(fColumna(l, 1), (QStringList {"ALFA.jpg", "alfa.jpg", "beta.mp4", "Zeta.jpg"}));
    EXPECT_EQ(beta.row(), 2);
    EXPECT_EQ(beta.data().toString(), "2009/07/15 18:30:00");
    EXPECT_TRUE(l.isTicked(2));

    l.stableSort(CatalogueModel::SizeColumn, true); // 1,600 and 2,048 bytes are both "2 KB": a tie
    // The key is the rounded KB, not the bytes; by bytes Zeta.jpg, with 2048, would come before
    // alfa.jpg, with 1600.
    EXPECT_EQ(fColumna(l, 1), (QStringList {"beta.mp4", "alfa.jpg", "Zeta.jpg", "ALFA.jpg"}));
    EXPECT_EQ(beta.row(), 0);

    l.stableSort(CatalogueModel::FolderColumn, false); // "/r/b/" and "/r/B/" tie
    // Both pairs of equal folders keep the order the size sort left, so this result depends on the
    // sorts before it having run in this sequence.
    EXPECT_EQ(
        fColumna(l, 0), (QStringList {"/r/a/alfa.jpg", "/r/a/ALFA.jpg", "/r/B/beta.mp4", "/r/b/Zeta.jpg"}));
}

// Dates and sizes that differ in every digit, with many ties: each sort, either way, gives the
// order of a stable sort of the row texts, ties in their present order.
TEST(CatalogueList, OrdenPorFechaYTamanoComoElDeUnOrdenEstable)
{
    CatalogueModel l(QLatin1Char('.'));
    // The fixed seed gives the same rows on every run, so a failure can be repeated.
    std::mt19937 azar(7);
    for (int i = 0; i < 3000; ++i) {
        // Days stop at 28, so each date exists in any month.
        const QString fecha = QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", 1900 + int(azar() % 200),
            1 + int(azar() % 12), 1 + int(azar() % 28), int(azar() % 24), int(azar() % 3), int(azar() % 60));
        // Every third row is exactly 1 KB, which makes one large group of ties. The others reach 4
        // << 37 = 549,755,813,888 bytes; the cast to qint64 has to come before the shift, as an
        // int could not hold that.
        const qint64 tamano = i % 3 ? qint64(azar() % 5) << (azar() % 38) : 1024;
        ASSERT_TRUE(l.fAgregarFila(QString::asprintf("/r/f%d.jpg", i), fecha, QString::number(tamano)));
    }
    for (const int intColumna : {int(CatalogueModel::DateColumn), int(CatalogueModel::SizeColumn)}) {
        for (const bool bolDesc : {false, true}) {
            SCOPED_TRACE(testing::Message() << intColumna << (bolDesc ? " descending" : ""));
            struct Fila {
                QString ruta;
                qint64 clave;
            };
            // Built anew in each round from the rows as they stand, because ties keep the order
            // the previous sort left.
            std::vector<Fila> esperadas;
            // A date such as 2009/07/15 18:30:00 becomes 20090715183000. Its fields have fixed
            // widths and run from year to second, so order by number is order by time. A size such
            // as "4.883 KB" becomes 4883.
            for (qint64 i = 0; i < l.rowTotal(); ++i) {
                // The digits of the cell, as the user sees them.
                const qint64 clave
                    = l.fCelda(i + 1, intColumna == CatalogueModel::DateColumn ? Cell::Date : Cell::Size)
                          .remove(QRegularExpression("[^0-9]"))
                          .toLongLong();
                esperadas.push_back({l.fCelda(i + 1, Cell::Path), clave});
            }
            // Descending turns the comparison round instead of reversing the result: equal keys
            // are false both ways and so stay in place.
            std::stable_sort(esperadas.begin(), esperadas.end(), [&](const Fila& a, const Fila& b) {
                return bolDesc ? a.clave > b.clave : a.clave < b.clave;
            });
            l.stableSort(intColumna, bolDesc);
            for (qint64 i = 0; i < l.rowTotal(); ++i)
                ASSERT_EQ(l.fCelda(i + 1, Cell::Path), esperadas[size_t(i)].ruta) << i;
        }
    }
}

// Every sort by a key, either way, against a stable sort of the present rows by the same key read
// from their cells: lists of no, one and two rows, lists whose keys all tie, and keys that differ
// in every byte. Ticks and held indexes travel with their rows.
TEST(CatalogueList, OrdenPorClaveComoElDeUnOrdenEstableEnCadaColumna)
{
    // Without case "/r/B/" ties with "/r/b/" and "/r/a/" with "/r/A/". A case uses the first few
    // of these, as many as its last count says.
    const QStringList carpetas {"/r/a/", "/r/B/", "/r/b/", "/r/c/d/", "/s/", "/r/A/", "/t/"};
    // The three counts are how many values the rows draw from: with 1 of each all 3000 rows tie,
    // and with 40 dates some 75 rows share each one. They must be at least 1, since the draw
    // divides by them.
    struct Caso {
        int filas, fechas, tamanos, carpetas;
        bool anchas; // years 0 to 9999 and sizes up to a terabyte: keys that differ in every byte
    } casos[] = {
        {0, 1, 1, 1, false},
        {1, 1, 1, 1, false},
        {2, 1, 1, 1, false},
        {2, 2, 2, 2, true},
        {3000, 1, 1, 1, false},
        {3000, 40, 30, 7, false},
        {3000, 2000, 2000, 7, true},
    };
    std::mt19937 azar(11);
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.filas << " rows, " << c.fechas << " dates");
        QStringList fechas;
        std::vector<qint64> tamanos;
        for (int i = 0; i < c.fechas; ++i)
            fechas.append(QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d",
                c.anchas ? int(azar() % 10000) : 2000 + int(azar() % 20), 1 + int(azar() % 12),
                1 + int(azar() % 28), int(azar() % 24), int(azar() % 60), int(azar() % 60)));
        // Narrow sizes are whole KB from 0 to 4095. Wide ones shift by up to 27 bits, so many are
        // not whole KB and the rounding comes into play.
        for (int i = 0; i < c.tamanos; ++i)
            tamanos.push_back(qint64(azar() % 4096) << (c.anchas ? azar() % 28 : 10));
        CatalogueModel l;
        // The load number goes into the file name, from which the tick check below recovers it.
        for (int i = 0; i < c.filas; ++i)
            ASSERT_TRUE(l.fAgregarFila(
                carpetas[int(azar() % unsigned(c.carpetas))] + QString::asprintf("f%d.jpg", i),
                fechas[int(azar() % unsigned(c.fechas))], QString::number(tamanos[azar() % tamanos.size()])));
        for (int i = 0; i < c.filas; i += 7)
            l.setTicked(i, true);
        // Keeps an index on every 97th row next to the path it pointed at, to see after each sort
        // that it still leads to the same record.
        std::vector<std::pair<QPersistentModelIndex, QString>> tenidos;
        for (int i = 0; i < c.filas; i += 97)
            tenidos.emplace_back(l.index(i, CatalogueModel::DateColumn), l.fCelda(i + 1, Cell::Path));

        for (const int intColumna : {int(CatalogueModel::DateColumn), int(CatalogueModel::SizeColumn),
                 int(CatalogueModel::FolderColumn)}) {
            for (const bool bolDesc : {false, true}) {
                SCOPED_TRACE(testing::Message() << "column " << intColumna << (bolDesc ? " descending" : ""));
                // Compares two rows by their present positions, so it holds good only until the
                // model is sorted.
                const auto fCompara = [&](qint64 a, qint64 b) {
                    switch (intColumna) {
                    case CatalogueModel::DateColumn: // the dates' texts have one width
                        return QString::compare(l.fCelda(a + 1, Cell::Date), l.fCelda(b + 1, Cell::Date));
                    case CatalogueModel::SizeColumn: {
                        // The same rounding as in sizeText: sizes that show the same KB must tie,
                        // even if their bytes differ.
                        const qint64 ka = (l.fileSize(a) + 512) / 1024;
                        const qint64 kb = (l.fileSize(b) + 512) / 1024;
                        return ka < kb ? -1 : (ka > kb ? 1 : 0);
                    }
                    default:
                        return QString::compare(l.fCelda(a + 1, Cell::Folder), l.fCelda(b + 1, Cell::Folder),
                            Qt::CaseInsensitive);
                    }
                };
                // Sorts row numbers and leaves the model as it is. The paths have to be copied
                // into esperadas before stableSort, since afterwards the numbers stand for other
                // rows.
                std::vector<qint64> filas(size_t(l.rowTotal()));
                std::iota(filas.begin(), filas.end(), 0);
                std::stable_sort(filas.begin(), filas.end(), [&](qint64 a, qint64 b) {
                    const int r = fCompara(a, b);
                    return bolDesc ? r > 0 : r < 0;
                });
                QStringList esperadas;
                for (const qint64 f : filas)
                    esperadas.append(l.fCelda(f + 1, Cell::Path));

                l.stableSort(intColumna, bolDesc);
                ASSERT_EQ(fColumna(l, 0), esperadas);
                for (qint64 i = 0; i < l.rowTotal(); ++i) {
                    const QString ruta = l.fCelda(i + 1, Cell::Path);
                    // For "/r/a/f21.jpg" the text after the last f is "21.jpg"; less four
                    // characters it is 21, a multiple of 7, so that row must still be ticked.
                    const int intNumero = ruta.mid(ruta.lastIndexOf('f') + 1).chopped(4).toInt();
                    ASSERT_EQ(l.isTicked(i), intNumero % 7 == 0) << ruta.toStdString();
                }
                for (const auto& [indice, ruta] : tenidos)
                    ASSERT_EQ(l.fCelda(indice.row() + 1, Cell::Path), ruta);
            }
        }
    }
}

TEST(CatalogueList, FechasFueraDeFormatoSeMuestranTalCual)
{
    CatalogueModel l;
    ASSERT_TRUE(l.fAgregarFila("/r/a.jpg", "2009/07/15 18:30:00", "1"));
    // Day first, and no time: the row is accepted and its text kept.
    ASSERT_TRUE(l.fAgregarFila("/r/b.jpg", "15/07/2009", "1"));
    ASSERT_TRUE(l.fAgregarFila("/r/c.jpg", "2009/07/15 18:29:00", "1"));
    EXPECT_EQ(l.fCelda(2, Cell::Date), "15/07/2009");
    l.stableSort(CatalogueModel::DateColumn, false);
    // The odd date comes first, as it would by text: "1" is before "2". The other two are in order
    // down to the minute.
    EXPECT_EQ(fColumna(l, 2), (QStringList {"15/07/2009", "2009/07/15 18:29:00", "2009/07/15 18:30:00"}));
}

TEST(CatalogueList, UnMillonDeFilas)
{
    CatalogueModel l;
    constexpr qint64 n = 1000000;
    // The rows go in between beginLoad and endLoad, and beginLoad is told how many to expect.
    // appendRow takes the size as a number, so nothing is converted from text here.
    l.beginLoad(n);
    for (qint64 i = 0; i < n; ++i) {
        const QByteArray ruta = "/r/c" + QByteArray::number(i % 1000) + "/f" + QByteArray::number(i) + ".jpg";
        const QByteArray fecha = QByteArray("2009/07/15 18:30:") + (i % 2 ? "01" : "00");
        l.appendRow(ruta, fecha, i);
    }
    l.endLoad();
    EXPECT_EQ(l.rowCount(), n);
    EXPECT_EQ(l.lngUltimaFila(), n - 1);
    // Both ticks are on odd rows, one near the start and one at the very end, and both have to
    // survive the sort.
    l.setTicked(n - 1, true);
    l.setTicked(39999, true);
    EXPECT_EQ(l.fContarMarcados(), 2);
    l.stableSort(CatalogueModel::DateColumn, false);
    // Even rows (":00") first, each half still in load order.
    EXPECT_EQ(l.fCelda(1, Cell::Path), "/r/c0/f0.jpg");
    // The last even row is 999998, in folder 999998 % 1000 = 998. The odd half begins right after
    // it with f1.
    EXPECT_EQ(l.fCelda(n / 2, Cell::Path), "/r/c998/f999998.jpg");
    EXPECT_EQ(l.fCelda(n / 2 + 1, Cell::Path), "/r/c1/f1.jpg");
    EXPECT_EQ(l.fCelda(n, Cell::Path), "/r/c999/f999999.jpg");
    // Row 999999 is the last of the odd half, so it ends where it began and keeps its tick.
    EXPECT_TRUE(l.isTicked(n - 1));
    EXPECT_EQ(l.findRow("/r/c999/f999999.jpg"), n - 1);
}

// A list read and sorted elsewhere is taken over whole; the window's sort by the same key then
// finds it done, and sorts again as soon as a row was added.
TEST(CatalogueList, UnaListaAdoptadaConservaSuOrdenHastaQueCambia)
{
    CatalogueModel leida;
    ASSERT_TRUE(leida.fAgregarFila("/r/a.jpg", "2009/07/15 18:30:00", "1"));
    ASSERT_TRUE(leida.fAgregarFila("/r/b.jpg", "2005/01/01 00:00:00", "2048"));
    ASSERT_TRUE(leida.fAgregarFila("/s/c.jpg", "2007/01/01 00:00:00", "1"));
    leida.stableSort(CatalogueModel::DateColumn, false);

    CatalogueModel l;
    ASSERT_TRUE(l.fAgregarFila("/r/viejo.jpg", "2001/01/01 00:00:00", "1"));
    // In Warning mode a breach of the model rules is logged and the test goes on.
    QAbstractItemModelTester probador(&l, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy reinicios(&l, &QAbstractItemModel::modelReset);
    // The two lists exchange their rows, and the view hears of it as one reset, not as rows
    // removed and added.
    l.swapRows(leida);
    EXPECT_EQ(reinicios.size(), 1);
    EXPECT_EQ(leida.rowTotal(), 1); // it holds the old rows now
    // b is from 2005, c from 2007 and a from 2009: the order made in leida arrives unchanged.
    EXPECT_EQ(fColumna(l, 1), (QStringList {"b.jpg", "c.jpg", "a.jpg"}));
    // Row 2 is c.jpg. Its folder must still be found through the new owner, so what the row refers
    // to has to come over with it.
    EXPECT_EQ(l.fCelda(2, Cell::Folder), "/s/");
    l.stableSort(CatalogueModel::DateColumn, false);
    EXPECT_EQ(fColumna(l, 1), (QStringList {"b.jpg", "c.jpg", "a.jpg"}));
    // The new row, from 2006, goes in at the end, which puts the list out of order. A sort that
    // still believed itself done would leave it there instead of second.
    ASSERT_TRUE(l.fAgregarFila("/r/d.jpg", "2006/01/01 00:00:00", "1"));
    l.stableSort(CatalogueModel::DateColumn, false);
    EXPECT_EQ(fColumna(l, 1), (QStringList {"b.jpg", "d.jpg", "c.jpg", "a.jpg"}));
    // The direction counts as well as the column: a list in ascending order is not yet sorted for
    // this call.
    l.stableSort(CatalogueModel::DateColumn, true);
    EXPECT_EQ(fColumna(l, 1), (QStringList {"a.jpg", "c.jpg", "d.jpg", "b.jpg"}));
    // Emptying starts the list afresh. The two new rows go in newest first, so the descending sort
    // leaves them as they are.
    l.fColumnas();
    ASSERT_TRUE(l.fAgregarFila("/r/e.jpg", "2003/01/01 00:00:00", "1"));
    ASSERT_TRUE(l.fAgregarFila("/r/f.jpg", "2002/01/01 00:00:00", "1"));
    l.stableSort(CatalogueModel::DateColumn, true);
    EXPECT_EQ(fColumna(l, 1), (QStringList {"e.jpg", "f.jpg"}));
}
