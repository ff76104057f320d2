// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestUtil.h"
#include "catalogue/CatalogueRow.h"
#include "catalogue/mdlMain.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;

// Writes a small Lumetra.dat by hand and checks that the loader returns its rows sorted by date,
// keeps file order where dates are equal, and answers a root without a catalogue with an error
// that holds errno and path.
TEST(CatalogueRowReader, FilasDeUnaRaizOrdenadasPorFecha)
{
    QTemporaryDir dir;
    const QByteArray r = QFile::encodeName(fRutaBarra(dir.path()));
    // Five records go in and three come out. The X_no/d.jpg and Lumetra.ini entries carry the
    // oldest date, 1990, so they would take the first places if they were kept.
    writeFile(dir.filePath("Lumetra.dat"),
        r + "c.jpg\r\n2009/07/15 18:30:00\r\n 10 \r\n" + r + "a.mp4\r\n2001/01/01 00:00:00\r\n 20 \r\n" + r
            + "b.jpg\r\n2009/07/15 18:30:00\r\n 30 \r\n" + r + "X_no/d.jpg\r\n1990/01/01 00:00:00\r\n 1 \r\n"
            + r + "Lumetra.ini\r\n1990/01/01 00:00:00\r\n 1 \r\n");
    const auto filas = loadCatalogueRows(dir.path(), 2);
    ASSERT_TRUE(filas);
    ASSERT_EQ(filas->size(), 3u);
    EXPECT_EQ((*filas)[0].strRuta, QFile::decodeName(r + "a.mp4"));
    EXPECT_EQ((*filas)[1].strRuta, QFile::decodeName(r + "c.jpg")); // same date: file order kept
    EXPECT_EQ((*filas)[2].strRuta, QFile::decodeName(r + "b.jpg"));
    EXPECT_EQ((*filas)[2].strFecha, "2009/07/15 18:30:00");
    EXPECT_EQ((*filas)[2].lngTamano, 30);
    EXPECT_EQ(loadCatalogueRows(dir.path(), 1)->size(), 1u);

    const auto sinRaiz = loadCatalogueRows(dir.filePath("no_existe"), 2);
    ASSERT_FALSE(sinRaiz);
    EXPECT_EQ(sinRaiz.error().errnum, ENOENT);
    EXPECT_EQ(QString::fromStdString(sinRaiz.error().path), dir.filePath("no_existe/Lumetra.dat"));
}
