// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli miniaturas on a warm cache: a valid cached thumbnail is taken from its PNG header and
// text chunks, its pixels never decoded.
#include "TestUtil.h"

#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lumetra::test;

namespace {

QByteArray runMiniaturas(
    const QString& cache, const QString& photo, int* status, const char* preload = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CACHE_HOME", cache);
    if (preload)
        env.insert("LD_PRELOAD", preload);
    p.setProcessEnvironment(env);
    p.start(LUMETRA_CLI, {"miniaturas", photo});
    p.waitForFinished(60000);
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

} // namespace

TEST(CliMiniaturasWarm, ValidEntryIsTakenWithoutDecodingItsPixels)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath("foto.jpg");
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(photo, "JPEG"));
    const QString cache = dir.filePath("cache");
    int status = -1;
    EXPECT_EQ(runMiniaturas(cache, photo, &status), "ok " + QFile::encodeName(photo) + "\n");
    ASSERT_EQ(status, 0);

    // Spoil the picture data of the entry made, keeping its header and keys: a run that decoded it
    // would find it broken and make the entry again.
    QString entry;
    for (QDirIterator it(cache + "/thumbnails", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString e = it.next();
        if (!e.contains("/fail/"))
            entry = e;
    }
    ASSERT_FALSE(entry.isEmpty());
    QByteArray png = readFile(entry);
    const qsizetype idat = png.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    ASSERT_GT(png.size(), idat + 64);
    for (qsizetype i = idat + 4; i < idat + 64; ++i)
        png[i] = char(0xA5);
    writeFile(entry, png);
    ASSERT_TRUE(QImage(entry).isNull()) << "the spoilt entry still decodes";

    EXPECT_EQ(runMiniaturas(cache, photo, &status), "ok " + QFile::encodeName(photo) + "\n");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(readFile(entry) == png) << "the entry was decoded and made again";

    // A photo changed since its entry was made is made again, header or not.
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(photo, "JPEG"));
    const struct timespec yesterday[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(photo).constData(), yesterday, 0), 0);
    EXPECT_EQ(runMiniaturas(cache, photo, &status), "ok " + QFile::encodeName(photo) + "\n");
    EXPECT_FALSE(readFile(entry) == png);
    EXPECT_FALSE(QImage(entry).isNull());
}

// A video that cannot be read is remembered as such, so that it is not tried again; but without the
// video module nothing is known of the video, and once the module is there it must be tried.
TEST(CliMiniaturasVideo, WithoutTheVideoModuleAVideoIsNotRecordedAsUnreadable)
{
    QTemporaryDir dir;
    const QString video = dir.filePath("clip.avi");
    writeFile(video, QByteArray(8192, 'v')); // no demuxer takes it
    for (const bool bolSinModulo : {true, false}) {
        SCOPED_TRACE(bolSinModulo ? "without the module" : "with it");
        const QString cache = dir.filePath(bolSinModulo ? "sin" : "con");
        int status = -1;
        EXPECT_EQ(runMiniaturas(cache, video, &status, bolSinModulo ? NO_VIDEO_MODULE : nullptr),
            "fallo " + QFile::encodeName(video) + "\n");
        EXPECT_EQ(status, 1);
        int intFallos = 0;
        for (QDirIterator it(cache + "/thumbnails", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            intFallos += it.next().contains("/fail/");
        EXPECT_EQ(intFallos, bolSinModulo ? 0 : 1);
    }
}
