// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue read begun before the window, without one: the rows it hands over are those a read
// of the file gives, sorted as the window's first list, and only while the file is the one read.
#include "DatefixFixture.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/EarlyCatalogueRead.h"
#include "catalogue/MediaKinds.h"

#include <gtest/gtest.h>

using namespace lumetra;
using test::DatefixRoot;

namespace {

QStringList rows(const CatalogueModel& l)
{
    QStringList out;
    for (qint64 i = 1; i <= l.rowTotal(); ++i)
        out << l.fCelda(i, Cell::Path) + ' ' + l.fCelda(i, Cell::Date) + ' ' + l.fCelda(i, Cell::Size);
    return out;
}

TEST(EarlyCatalogueRead, HandsOverWhatAReadGivesWhileTheFileIsTheOneRead)
{
    DatefixRoot r(5);
    const QString catalogue = CatalogueFile(r.root, true).strArchivo();
    CatalogueModel read;
    qint64 readBytes = 0;
    ASSERT_EQ(*fCargarDatos(catalogue, fExtensiones(2), read, &readBytes), 5);
    read.stableSort(CatalogueModel::DateColumn, false);

    const std::unique_ptr<EarlyCatalogueRead> early
        = EarlyCatalogueRead::forArguments({QStringLiteral("___") + r.root});
    ASSERT_NE(early, nullptr);
    CatalogueModel other;
    // Another file or another media kind than the one read: not handed over.
    EXPECT_EQ(early->take(catalogue, fExtensiones(2) + "x", other, nullptr), std::nullopt);
    EXPECT_EQ(other.rowTotal(), 0);

    const std::unique_ptr<EarlyCatalogueRead> again = EarlyCatalogueRead::start(r.root);
    CatalogueModel taken;
    qint64 bytes = 0;
    EXPECT_EQ(again->take(catalogue, fExtensiones(2), taken, &bytes), 5);
    EXPECT_TRUE(again->taken());
    EXPECT_EQ(bytes, readBytes);
    EXPECT_EQ(rows(taken), rows(read));
    EXPECT_EQ(again->take(catalogue, fExtensiones(2), other, nullptr), std::nullopt); // only once

    // The same bytes written again are another file: read again.
    const std::unique_ptr<EarlyCatalogueRead> third = EarlyCatalogueRead::start(r.root);
    ASSERT_EQ(third->wait(), EarlyCatalogueRead::Outcome::Read);
    const QByteArray bytesOnDisk = test::onDisk(catalogue).bytes;
    ASSERT_TRUE(QFile::remove(catalogue));
    QFile f(catalogue);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytesOnDisk), bytesOnDisk.size());
    f.close();
    EXPECT_EQ(third->take(catalogue, fExtensiones(2), other, nullptr), std::nullopt);
    EXPECT_FALSE(third->taken());
}

} // namespace
