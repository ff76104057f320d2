// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImagingFixtures.h"
#include "imaging/ImageLimits.h"
#include "imaging/JpegHeader.h"
#include "imaging/cThumbnailGenerator.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <atomic>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;

namespace {

QByteArray fJpegProgresivo(const QImage& imagen, bool bolProgresivo)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, "jpeg");
    w.setProgressiveScanWrite(bolProgresivo);
    EXPECT_TRUE(w.write(imagen));
    return bytes;
}

} // namespace

// The coefficient count a progressive decode keeps: every component at its own sampling (Qt writes
// 4:2:0), padded to whole blocks.
TEST(DecodeEstimate, FromTheFrameHeader)
{
    const QImage imagen = fConMarca(100, 80, Qt::red, Qt::blue);
    for (bool progresivo : {false, true}) {
        const QByteArray bytes = fJpegProgresivo(imagen, progresivo);
        const auto cab = jpeg::parseJpegHeader(std::string_view(bytes.constData(), size_t(bytes.size())));
        EXPECT_EQ(cab.size, QSize(100, 80));
        EXPECT_EQ(cab.progressive, progresivo);
        EXPECT_EQ(cab.coefficients, 104 * 80 + 2 * 56 * 40);
    }
    // 30000 x 30000 at 4:2:0, progressive: the coefficients alone are 2.7 GB, whatever the scale.
    const std::int64_t coef = 30000LL * 30000 + 2LL * 15000 * 15000;
    EXPECT_NEAR(double(estimateJpegDecodeBytes({30000, 30000}, coef, true, 8)), 2.81e9, 0.02e9);
    EXPECT_LT(estimateJpegDecodeBytes({30000, 30000}, coef, false, 8), 120'000'000);
}

TEST(DecodeBudget, WaitsForRoomAndRefusesWhatNeverFits)
{
    DecodeBudget budget(100);
    EXPECT_FALSE(budget.acquire(101));
    ASSERT_TRUE(budget.acquire(60));
    std::atomic<bool> dentro {false};
    QFuture<void> f = QtConcurrent::run([&] {
        DecodeBudget::Lease l(budget, 50);
        dentro = l.ok();
    });
    // 60 + 50 > 100: the second lease is seen blocked in the budget, not merely not started yet.
    while (budget.waiting() == 0 && !dentro.load())
        QThread::yieldCurrentThread();
    EXPECT_FALSE(dentro.load());
    EXPECT_EQ(budget.waiting(), 1);
    budget.release(60);
    f.waitForFinished();
    EXPECT_TRUE(dentro.load());
    EXPECT_TRUE(budget.acquire(100)); // the lease gave its bytes back
}

// A photo whose decode would not fit the budget even alone: its embedded thumbnail, else nothing, and
// that is remembered as a file nothing here reads.
TEST(DecodeBudget, PhotoTooLargeForTheBudget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray previo = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + "/cache"));
    DecodeBudget& budget = DecodeBudget::instance();
    const std::int64_t total = budget.total();
    budget.setTotal(1'000'000); // a 4000 x 4000 decode at 1/8 needs about 2 MB

    const QImage grande = fConMarca(4000, 4000, Qt::red, Qt::red);
    const QString con = dir.filePath("con.jpg"), sin = dir.filePath("sin.jpg");
    ASSERT_TRUE(
        fEscribirArchivo(con, fJpegConExif(grande, 1, fJpeg(fConMarca(100, 100, Qt::blue, Qt::blue)))));
    ASSERT_TRUE(fEscribirArchivo(sin, fJpeg(grande)));
    const auto a = cThumbnailGenerator::make({con, 133, 133, 36});
    const auto b = cThumbnailGenerator::make({sin, 133, 133, 36});
    budget.setTotal(total);
    const auto c = cThumbnailGenerator::make({sin, 133, 133, 36}); // the failure was stored
    qputenv("XDG_CACHE_HOME", previo);

    ASSERT_EQ(a.resultado, cThumbnailGenerator::Outcome::Ok); // too small for the box, but what there is
    EXPECT_EQ(a.imagen.size(), QSize(100, 100));
    EXPECT_TRUE(fParecido(fMedia(a.imagen), Qt::blue));
    EXPECT_EQ(b.resultado, cThumbnailGenerator::Outcome::NoExtractor);
    EXPECT_EQ(c.resultado, cThumbnailGenerator::Outcome::NoExtractor);
}
