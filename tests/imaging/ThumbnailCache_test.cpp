// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ThumbnailCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cache = lumetra::cache;

// Expected URIs come from g_filename_to_uri of the installed GLib (called directly on each path),
// the names from md5sum of those URIs.
TEST(ThumbnailCache, UriAndEntryNameMatchTheDesktops)
{
    const struct {
        const char* ruta;
        const char* uri;
        const char* md5;
    } casos[] = {
        {"/home/ana/Fotos/vacaciones 2009/IMG 0001.JPG",
            "file:///home/ana/Fotos/vacaciones%202009/IMG%200001.JPG", "05e9be4c3824d371e2fbdca4219b28e6"},
        {"/home/ana/Fotos/año/niño.jpg", "file:///home/ana/Fotos/a%C3%B1o/ni%C3%B1o.jpg",
            "2992b8738acec7e588c0c80e1cac18f7"},
        {"/tmp/a;b/[x].jpg", "file:///tmp/a%3Bb/%5Bx%5D.jpg", "a562edcfd08500eaa61c74793afb043e"},
        {"/tmp/!$&'()*+,=:@~-._/%#?\"<>\\^`{|}.jpg",
            "file:///tmp/!$&'()*+,=:@~-._/%25%23%3F%22%3C%3E%5C%5E%60%7B%7C%7D.jpg",
            "d70e59bf2e157581a33ba478d41e9d6e"},
    };
    for (const auto& c : casos) {
        const QByteArray uri = cache::fUriDeRuta(QString::fromUtf8(c.ruta));
        EXPECT_EQ(uri.toStdString(), c.uri) << c.ruta;
        EXPECT_EQ(cache::fNombreEntrada(uri), QString::fromLatin1(c.md5) + ".png") << c.ruta;
    }
}

class ThumbnailCacheWrite : public ::testing::Test {
protected:
    QTemporaryDir dir;
    cache::EntryKey clave {QByteArrayLiteral("file:///fotos/una%20foto.jpg"), 1247682600, 1234};
    QImage imagen = [] {
        QImage i(40, 30, QImage::Format_RGB32);
        i.fill(Qt::darkGreen);
        return i;
    }();
    QString carpeta() const { return dir.path() + "/thumbnails/large"; }
    QString entrada() const { return carpeta() + "/x.png"; }
};

TEST_F(ThumbnailCacheWrite, WritesPlainTextChunksPrivatelyAndReadsThemBack)
{
    ASSERT_TRUE(cache::writeEntry(carpeta(), "x.png", imagen, clave));
    QFile f(entrada());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Uncompressed tEXt, which GLib reads; Qt alone would have written zTXt for the long URI.
    EXPECT_TRUE(bytes.contains("tEXtThumb::URI\0file:///fotos/una%20foto.jpg"));
    EXPECT_TRUE(bytes.contains(QByteArray("tEXtThumb::MTime\0"
                                          "1247682600",
        27)));
    EXPECT_FALSE(bytes.contains("zTXt"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(entrada()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(carpeta()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(dir.path() + "/thumbnails").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Another reader sees the keys too.
    QImage otra(entrada());
    EXPECT_EQ(otra.text("Thumb::URI"), "file:///fotos/una%20foto.jpg");
    const QImage leida = cache::readEntry(entrada(), clave);
    ASSERT_FALSE(leida.isNull());
    EXPECT_EQ(leida.size(), QSize(40, 30));
}

TEST_F(ThumbnailCacheWrite, EntryOfAnotherFileOrOlderVersionIsNotUsed)
{
    ASSERT_TRUE(cache::writeEntry(carpeta(), "x.png", imagen, clave));
    cache::EntryKey otraFecha = clave;
    otraFecha.mtime += 1;
    EXPECT_TRUE(cache::readEntry(entrada(), otraFecha).isNull());
    cache::EntryKey otraRuta = clave;
    otraRuta.uri = "file:///fotos/otra.jpg";
    EXPECT_TRUE(cache::readEntry(entrada(), otraRuta).isNull());
    EXPECT_TRUE(cache::readEntry(dir.path() + "/no-existe.png", clave).isNull());
}

TEST_F(ThumbnailCacheWrite, KeysAfterThePictureDataAreFoundByTheDecoder)
{
    // Qt writes its own text chunks (zTXt for long values) where it likes; they must still count.
    QImage conTexto = imagen;
    conTexto.setText("Thumb::URI", QString::fromLatin1(clave.uri));
    conTexto.setText("Thumb::MTime", QString::number(clave.mtime));
    ASSERT_TRUE(QDir().mkpath(carpeta()));
    ASSERT_TRUE(conTexto.save(entrada(), "PNG"));
    EXPECT_FALSE(cache::readEntry(entrada(), clave).isNull());
}

TEST_F(ThumbnailCacheWrite, CorruptOrUnwritableCacheFailsQuietly)
{
    ASSERT_TRUE(QDir().mkpath(carpeta()));
    QFile f(entrada());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        cache::fPngConTextos(imagen, {{"Thumb::URI", clave.uri}, {"Thumb::MTime", "1247682600"}}).left(70));
    f.close();
    EXPECT_TRUE(cache::readEntry(entrada(), clave).isNull());

    // A file where a folder should be: nothing can be written under it.
    const QString bloqueada = dir.path() + "/bloqueada";
    ASSERT_TRUE(QFile(bloqueada).open(QIODevice::WriteOnly));
    EXPECT_FALSE(cache::writeEntry(bloqueada + "/large", "x.png", imagen, clave));
}

// A writer killed anywhere in a write leaves every entry as it was or whole, never a partial PNG.
TEST_F(ThumbnailCacheWrite, WriterKilledMidWriteLeavesNoPartialEntry)
{
    QImage ruido(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ruido.setPixel(x, y, qRgb((x * 7 + y * 13) & 255, (x * y) & 255, (x ^ y) & 255));
    const QString strCarpeta = carpeta();
    for (int vuelta = 0; vuelta < 12; ++vuelta) {
        int tubo[2];
        ASSERT_EQ(::pipe(tubo), 0);
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            ::close(tubo[0]);
            for (int i = 0;; ++i) {
                if (!cache::writeEntry(strCarpeta, QStringLiteral("e%1.png").arg(i % 3), ruido, clave))
                    ::_exit(3);
                (void)!::write(tubo[1], "x", 1);
            }
        }
        ::close(tubo[1]);
        // Killed after a different number of whole writes each round: the kill lands inside the next one.
        char c;
        for (int n = 0; n < 1 + vuelta * 3; ++n)
            ASSERT_EQ(::read(tubo[0], &c, 1), 1);
        ::kill(hijo, SIGKILL);
        int estado = 0;
        ::waitpid(hijo, &estado, 0);
        ::close(tubo[0]);
        ASSERT_TRUE(WIFSIGNALED(estado));
        for (const QString& n : QDir(strCarpeta).entryList({"e*.png"}, QDir::Files))
            EXPECT_FALSE(cache::readEntry(strCarpeta + "/" + n, clave).isNull())
                << vuelta << " " << n.toStdString();
    }
}

// A FIFO, or a link to a device, where an entry should be is no entry: reading it never waits.
TEST_F(ThumbnailCacheWrite, EntryThatIsNoRegularFileIsMissing)
{
    ASSERT_TRUE(QDir().mkpath(carpeta()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(entrada()).constData(), 0600), 0);
    EXPECT_TRUE(cache::readEntry(entrada(), clave).isNull());
    EXPECT_EQ(cache::readEntryText(entrada(), clave, "Thumb::URI"), std::nullopt);
    const QString enlace = carpeta() + "/cero.png";
    ASSERT_TRUE(QFile::link("/dev/zero", enlace));
    EXPECT_TRUE(cache::readEntry(enlace, clave).isNull());
}
