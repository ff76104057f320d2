// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImagingFixtures.h"
#include "imaging/ImageLimits.h"
#include "imaging/PhotoDocument.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace lumetra;
using namespace lumetra::test;

namespace {

class Document : public ::testing::Test {
protected:
    QTemporaryDir dir;
    int intLimite = 0;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        intLimite = QImageReader::allocationLimit();
        applyImageLimits();
    }
    void TearDown() override { QImageReader::setAllocationLimit(intLimite); }
    QString foto(const char* nombre, int w, int h)
    {
        const QString ruta = dir.filePath(QString::fromLatin1(nombre));
        EXPECT_TRUE(fEscribirArchivo(ruta, fJpeg(fConMarca(w, h, Qt::green, Qt::red))));
        return ruta;
    }
};

} // namespace

// The smallest DCT scale that covers the display, and the one upgrade when the display needs more.
TEST_F(Document, ScaleCoversTheDisplayAndUpgradesOnce)
{
    const QString ruta = foto("a.jpg", 3200, 2400);
    const struct {
        int zoom;
        QSize marco;
        QSize decodificada;
    } casos[] = {
        {0, {400, 300}, {400, 300}}, // 1/8 covers a fitted 400 x 300
        {0, {1000, 700}, {1600, 1200}}, // 1/2
        {25, {}, {800, 600}}, // 1/4
        {100, {}, {3200, 2400}}, // full
    };
    for (const auto& c : casos) {
        PhotoDocument doc;
        ASSERT_TRUE(doc.load(ruta, c.zoom, c.marco)) << c.zoom;
        EXPECT_EQ(doc.image().size(), c.decodificada) << c.zoom;
        EXPECT_EQ(doc.naturalSize(), QSize(3200, 2400)) << c.zoom;
        EXPECT_EQ(doc.isComplete(), c.decodificada == QSize(3200, 2400)) << c.zoom;
    }
    PhotoDocument doc;
    ASSERT_TRUE(doc.load(ruta, 0, {400, 300}));
    EXPECT_FALSE(doc.upgradeFor({400, 300})); // enough pixels already
    EXPECT_TRUE(doc.upgradeFor({3200, 2400}));
    EXPECT_EQ(doc.image().size(), QSize(3200, 2400));
    EXPECT_FALSE(doc.upgradeFor({6400, 4800})); // never twice
    EXPECT_EQ(doc.decodes(), 2);
}

// Above the image-size limit the picture is decoded at the largest scale that fits, not refused.
TEST_F(Document, PictureAboveTheLimitAtTheLargestScaleThatFits)
{
    QImageReader::setAllocationLimit(16); // MB: 2400 x 2400 x 4 bytes does not fit, 1200 x 1200 does
    const QString ruta = foto("g.jpg", 2400, 2400);
    for (int zoom : {100, 400}) {
        PhotoDocument doc;
        ASSERT_TRUE(doc.load(ruta, zoom, {})) << zoom;
        EXPECT_EQ(doc.image().size(), QSize(1200, 1200)) << zoom;
        EXPECT_EQ(doc.naturalSize(), QSize(2400, 2400)) << zoom;
        EXPECT_FALSE(doc.upgradeFor({9600, 9600})) << zoom; // nothing larger can be held
        EXPECT_EQ(doc.decodes(), 1) << zoom;
    }
    PhotoDocument doc;
    ASSERT_TRUE(doc.load(ruta, 0, {300, 300}));
    EXPECT_EQ(doc.image().size(), QSize(300, 300));
    EXPECT_TRUE(doc.upgradeFor({2400, 2400}));
    EXPECT_EQ(doc.image().size(), QSize(1200, 1200));
}

TEST_F(Document, FilesThatAreNoPicture)
{
    const QString fifo = dir.filePath("x.JPG");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString basura = dir.filePath("b.jpg");
    ASSERT_TRUE(fEscribirArchivo(basura, "no es una foto"));
    for (const QString& ruta : {fifo, basura, dir.filePath("falta.jpg"), dir.path()}) {
        // A FIFO must not hang the view: the load runs apart and is given a few seconds.
        QFuture<bool> f = QtConcurrent::run([ruta] {
            PhotoDocument doc;
            return doc.load(ruta, 100, {});
        });
        ASSERT_TRUE(f.isFinished() || [&] {
            for (int i = 0; i < 500 && !f.isFinished(); ++i)
                QThread::msleep(10);
            return f.isFinished();
        }()) << ruta.toStdString();
        EXPECT_FALSE(f.result()) << ruta.toStdString();
    }
    PhotoDocument doc;
    QImage marcador(303, 77, QImage::Format_RGB32);
    doc.setPlaceholder(basura, marcador);
    EXPECT_TRUE(doc.isPlaceholder());
    EXPECT_EQ(doc.naturalSize(), QSize(303, 77));
    EXPECT_FALSE(doc.upgradeFor({3000, 3000}));
}
