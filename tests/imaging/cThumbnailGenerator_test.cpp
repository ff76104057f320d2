// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/cThumbnailGenerator.h"

#include "ImagingFixtures.h"
#include "imaging/ThumbnailCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using lumetra::cThumbnailGenerator;
using Outcome = cThumbnailGenerator::Outcome;
using namespace lumetra::test;

namespace {

// Turns an outcome into text so a failed comparison prints a name instead of a number. There is no
// default case: an enumerator added later without its own text comes out as "?", and two such
// outcomes would compare as equal.
const char* fTexto(Outcome r)
{
    switch (r) {
    case Outcome::Ok:
        return "Ok";
    case Outcome::NoFolder:
        return "SinCarpeta";
    case Outcome::NotListed:
        return "NoListado";
    case Outcome::NoExtractor:
        return "SinExtractor";
    case Outcome::NoPicture:
        return "SinImagen";
    }
    return "?";
}

// Gives each test its own temporary tree: photos in fotos, and a cache folder that XDG_CACHE_HOME
// points to. Entries are therefore looked for under strCache, and one test cannot find those of
// another. SetUp leaves the thumbnails folder uncreated, so tests that plant files there make it
// first.
class ThumbnailGenerator : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString strCache;
    // Value of XDG_CACHE_HOME before the test. It has to be read before SetUp overwrites the
    // variable, and TearDown writes it back.
    QByteArray previo;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previo = qgetenv("XDG_CACHE_HOME");
        QDir().mkpath(dir.path() + "/cache");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + "/cache"));
        strCache = dir.path() + "/cache/thumbnails";
        QDir().mkpath(dir.path() + "/fotos");
    }
    void TearDown() override { qputenv("XDG_CACHE_HOME", previo); }

    QString ruta(const QString& nombre) const { return dir.path() + "/fotos/" + nombre; }
    // Returns the full path so that a call can be nested inside hacer. The check is an EXPECT
    // because gtest's fatal assertions only work in functions that return void.
    QString escribir(const QString& nombre, const QByteArray& bytes) const
    {
        EXPECT_TRUE(fEscribirArchivo(ruta(nombre), bytes));
        return ruta(nombre);
    }
    // Runs the generator directly on a square box of lado x lado. With the defaults an 800 x 600
    // photo gives 133 x 100, since 133 * 600 / 800 = 99.75 is rounded. Options 36 is 0x24 and so
    // includes 0x4, the bit that keeps the proportions. Being static, it can be called from a
    // worker's lambda without the fixture.
    static cThumbnailGenerator::Output hacer(const QString& archivo, int lado = 133, quint32 opciones = 36)
    {
        return cThumbnailGenerator::make({archivo, lado, lado, opciones});
    }
    // Path where the cache entry of archivo should be. cubo is the folder below strCache, such as
    // "large", "normal" or the versioned one under "fail"; the file name is derived from the
    // photo's URI, so it depends on the full path and not on the contents.
    QString entrada(const char* cubo, const QString& archivo) const
    {
        return strCache + "/" + cubo + "/"
            + lumetra::cache::fNombreEntrada(lumetra::cache::fUriDeRuta(archivo));
    }
    // Lists the files below strCache with paths relative to it. Hidden files are included so that
    // a leftover with a dot name would be counted too. The list is empty if the folder does not
    // exist.
    QStringList entradas() const
    {
        QStringList l;
        QDirIterator it(strCache, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            l << it.next().mid(strCache.size() + 1);
        return l;
    }
};

} // namespace

TEST_F(ThumbnailGenerator, ResultsAndMessagesOfEveryFailure)
{
    escribir("foto.jpg", fJpeg(fConMarca(64, 48, Qt::red, Qt::blue)));
    escribir(".oculta.jpg", fJpeg(fConMarca(64, 48, Qt::red, Qt::blue)));
    escribir("texto.jpg", QByteArray("esto no es una foto\n").repeated(50));
    escribir("vacio.avi", {});
    QByteArray azar(64 * 1024, '\0');
    // The multiplication is unsigned and wraps, so the noise has the same bytes on each run and a
    // failure can be reproduced.
    for (int i = 0; i < azar.size(); ++i)
        azar[i] = static_cast<char>((i * 2654435761u) >> 13);
    escribir("azar.avi", azar);
    QByteArray truncada = fJpeg(fConMarca(640, 480, Qt::red, Qt::blue));
    escribir("cabecera.jpg", truncada.left(120)); // cut inside its tables, before any picture data
    escribir("azar.jpg", QByteArray("\xFF\xD8\xFF", 3) + azar); // a JPEG's first bytes, then noise
    QDir().mkpath(ruta("carpeta.jpg"));
    // A pipe would block whoever opens it for reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(ruta("tubo.jpg")).constData(), 0600), 0);
    escribir("borrada.jpg", fJpeg(fConMarca(64, 48, Qt::red, Qt::blue)));
    // Written first and then removed, so the path named a real photo a moment ago; it must give
    // the same outcome as a name that was never there.
    ASSERT_TRUE(QFile::remove(ruta("borrada.jpg")));

    // The folder is judged before the file: a bare name, a folder that does not exist and a
    // "folder" that is really a photo all give NoFolder, the one outcome here that carries a
    // message. NotListed covers names absent from an existing folder, including a hidden file that
    // does exist and a name differing only in case. Things that are listed but cannot be read as a
    // picture give NoExtractor.
    const struct {
        QString archivo;
        Outcome esperado;
        bool mensaje;
    } casos[] = {
        {"foto.jpg", Outcome::NoFolder, true},
        {dir.path() + "/no-hay/foto.jpg", Outcome::NoFolder, true},
        {ruta("foto.jpg/otra.jpg"), Outcome::NoFolder, true},
        {ruta("falta.jpg"), Outcome::NotListed, false},
        {ruta("FOTO.jpg"), Outcome::NotListed, false},
        {ruta(".oculta.jpg"), Outcome::NotListed, false},
        {"/no-existe-en-la-raiz.jpg", Outcome::NotListed, false},
        {ruta("texto.jpg"), Outcome::NoExtractor, false},
        {ruta("vacio.avi"), Outcome::NoExtractor, false},
        {ruta("azar.avi"), Outcome::NoExtractor, false},
        {ruta("carpeta.jpg"), Outcome::NoExtractor, false},
        {ruta("tubo.jpg"), Outcome::NoExtractor, false},
        {ruta("borrada.jpg"), Outcome::NotListed, false},
        // Announced as a photo but undecodable: nothing here reads it, like a file without an extractor.
        {ruta("cabecera.jpg"), Outcome::NoExtractor, false},
        {ruta("azar.jpg"), Outcome::NoExtractor, false},
        {ruta("foto.jpg"), Outcome::Ok, false},
    };
    for (const auto& c : casos) {
        cThumbnailGenerator gen;
        gen.Options = 36;
        gen.DesiredWidth = gen.DesiredHeight = 100;
        gen.Filename = c.archivo;
        const auto t = gen.fGetThumbnail();
        // The same job is run again through make, after fGetThumbnail has had the chance to record
        // a failure or an entry. Both calls must agree, so the outcome may not depend on whether
        // the cache was already filled.
        const auto s = cThumbnailGenerator::make(gen.job());
        EXPECT_STREQ(fTexto(s.resultado), fTexto(c.esperado)) << c.archivo.toStdString();
        EXPECT_STREQ(fTexto(t.resultado), fTexto(c.esperado)) << c.archivo.toStdString();
        // A surface is expected even on failure, then measuring 0 x 0. This check is fatal because
        // the pointer is dereferenced below.
        ASSERT_TRUE(t.surface);
        EXPECT_EQ(t.ok, c.esperado == Outcome::Ok) << c.archivo.toStdString();
        if (c.esperado != Outcome::Ok) {
            EXPECT_EQ(t.surface->Width(), 0);
            EXPECT_EQ(t.surface->Height(), 0);
        }
        // The window shows "Error al generar el Thumbnail: " for these alone.
        EXPECT_EQ(cThumbnailGenerator::isReported(t.resultado), c.mensaje) << c.archivo.toStdString();
    }
}

TEST_F(ThumbnailGenerator, SurfaceMeasuresTheThumbnailFittedToTheDesiredSize)
{
    const QString archivo = escribir("apaisada.jpg", fJpeg(fConMarca(800, 600, Qt::red, Qt::blue)));
    // With 0x4 the height follows the photo: 133 gives 99.75, rounded to 100, and 66 gives 49.5,
    // rounded to 50. Options 288 is 0x120, which lacks that bit, so 800 x 600 becomes 100 x 100.
    const struct {
        int lado;
        quint32 opciones;
        QSize esperado;
    } casos[] = {
        {133, 36, {133, 100}}, {66, 36, {66, 50}}, {100, 288, {100, 100}}, // without 0x4 the box is filled
    };
    for (const auto& c : casos) {
        cThumbnailGenerator gen;
        gen.Options = c.opciones;
        gen.DesiredWidth = gen.DesiredHeight = c.lado;
        gen.Filename = archivo;
        const auto t = gen.fGetThumbnail();
        ASSERT_TRUE(t.ok);
        EXPECT_EQ(t.resultado, Outcome::Ok);
        EXPECT_EQ(QSize(t.surface->Width(), t.surface->Height()), c.esperado);
        // The blue marker sits at the top-left, so a point five pixels in from the bottom-right
        // must show the red background. This also proves that the surface holds the picture out to
        // its far corner.
        EXPECT_TRUE(fParecido(
            t.surface->Picture(c.esperado.width() - 5, c.esperado.height() - 5, 1, 1).pixelColor(0, 0),
            Qt::red));
    }
    // A photo smaller than the box is not enlarged.
    const auto s = hacer(escribir("mini.jpg", fJpeg(fConMarca(40, 30, Qt::red, Qt::blue))));
    EXPECT_EQ(s.imagen.size(), QSize(40, 30));
}

TEST_F(ThumbnailGenerator, UsesTheEmbeddedThumbnailOnlyWhenItFitsThePhoto)
{
    // The embedded picture is green, the photo red: the colour tells which one was used.
    const QImage foto = fConMarca(800, 600, Qt::red, Qt::red);
    const QByteArray verde = fJpeg(fConMarca(160, 120, Qt::green, Qt::green));
    const QByteArray cuadrada = fJpeg(fConMarca(160, 160, Qt::green, Qt::green));
    // The embedded picture is used only if it has the photo's proportions and at least the wanted
    // size. 160 x 120 covers the 133 x 100 wanted for a side of 133, but not 200 x 150. The last
    // case starts like a JPEG and cannot be decoded, so the photo itself must be used instead of
    // failing.
    const struct {
        const char* nombre;
        QByteArray mini;
        int lado;
        QColor esperado;
    } casos[] = {
        {"buena.jpg", verde, 133, Qt::green},
        {"pequena.jpg", verde, 200, Qt::red}, // 200 x 150 wanted, 160 x 120 embedded
        {"otra-forma.jpg", cuadrada, 133, Qt::red}, // does not show the whole photo
        {"rota.jpg", QByteArray("\xFF\xD8\xFF\xDB garbage", 12), 133, Qt::red},
    };
    for (const auto& c : casos) {
        const auto s = hacer(escribir(c.nombre, fJpegConExif(foto, 1, c.mini)), c.lado);
        ASSERT_EQ(s.resultado, Outcome::Ok) << c.nombre;
        // The average colour is compared, not one pixel, so the whole thumbnail must come from the
        // expected picture.
        EXPECT_TRUE(fParecido(fMedia(s.imagen), c.esperado)) << c.nombre;
        EXPECT_EQ(s.imagen.width(), std::min(c.lado, 800)) << c.nombre;
    }
}

TEST_F(ThumbnailGenerator, PhotosAreShownUpright)
{
    // Stored 800 x 600 with the marker at its top-left; orientation 6 turns it a quarter clockwise,
    // so the marker ends at the top-right of a portrait picture.
    const QImage foto = fConMarca(800, 600, Qt::white, Qt::blue);
    const QByteArray mini = fJpeg(fConMarca(160, 120, Qt::white, Qt::blue));
    // Both routes must apply the orientation: the embedded picture and the decoded photo. The two
    // files have different names, hence different cache entries, so the second result cannot come
    // from the first.
    for (const bool conMini : {true, false}) {
        const auto s = hacer(escribir(
            conMini ? "r6mini.jpg" : "r6.jpg", fJpegConExif(foto, 6, conMini ? mini : QByteArray())));
        ASSERT_EQ(s.resultado, Outcome::Ok);
        // After the quarter turn the photo counts as 600 x 800, so the height takes the 133 and
        // the width is 99.75, rounded to 100. The size is checked fatally before the pixels near
        // its edges are read.
        ASSERT_EQ(s.imagen.size(), QSize(100, 133)) << conMini;
        EXPECT_TRUE(fParecido(s.imagen.pixelColor(95, 5), Qt::blue)) << conMini;
        EXPECT_TRUE(fParecido(s.imagen.pixelColor(5, 5), Qt::white)) << conMini;
    }
    // Orientation 3: half a turn, the marker at the bottom-right.
    const auto s = hacer(escribir("r3.jpg", fJpegConExif(foto, 3, mini)));
    ASSERT_EQ(s.imagen.size(), QSize(133, 100));
    EXPECT_TRUE(fParecido(s.imagen.pixelColor(128, 95), Qt::blue));
    // Orientation 8: a quarter anticlockwise, the marker at the bottom-left.
    const auto s8 = hacer(escribir("r8.jpg", fJpegConExif(foto, 8, mini)));
    ASSERT_EQ(s8.imagen.size(), QSize(100, 133));
    EXPECT_TRUE(fParecido(s8.imagen.pixelColor(5, 128), Qt::blue));
}

TEST_F(ThumbnailGenerator, OddShapesAndHugePhotos)
{
    // Scaling 30,000 down to 133 would leave a width of about 0.004 pixels; it must be held at 1,
    // or the result would be an empty image.
    const auto fina = hacer(escribir("fina.jpg", fJpeg(fConMarca(1, 30000, Qt::red, Qt::red))));
    ASSERT_EQ(fina.resultado, Outcome::Ok);
    EXPECT_EQ(fina.imagen.size(), QSize(1, 133));

    // 16,000 x 16,000 declared in the frame header: decoding it whole would need 1 GB, beyond what
    // the reader may allocate, so only a scaled decode gives a picture.
    QByteArray enorme = fJpeg(fConMarca(64, 64, Qt::gray, Qt::gray));
    // FF C0 opens the baseline frame header. Two length bytes and one precision byte follow it, so
    // the height is at +5 and +6 and the width at +7 and +8, high byte first: 16000 is stored as
    // 62 and 128. Only the declared size changes; the picture data is still that of a 64 x 64
    // image.
    const qsizetype sof = enorme.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    enorme[sof + 5] = char(16000 >> 8);
    enorme[sof + 6] = char(16000 & 0xFF);
    enorme[sof + 7] = char(16000 >> 8);
    enorme[sof + 8] = char(16000 & 0xFF);
    const auto grande = hacer(escribir("enorme.jpg", enorme));
    ASSERT_EQ(grande.resultado, Outcome::Ok);
    EXPECT_EQ(grande.imagen.size(), QSize(133, 133));

    // A PNG under a .jpg name is still a picture the readers take.
    QImage png = fConMarca(200, 100, Qt::red, Qt::red);
    ASSERT_TRUE(png.save(ruta("png.jpg"), "PNG"));
    const auto comoPng = hacer(ruta("png.jpg"));
    ASSERT_EQ(comoPng.resultado, Outcome::Ok);
    // 133 * 100 / 200 is 66.5, rounded up to 67.
    EXPECT_EQ(comoPng.imagen.size(), QSize(133, 67));

    // A JPEG cut in its picture data still shows what was decoded.
    const QByteArray entera = fJpeg(fConMarca(640, 480, Qt::red, Qt::blue));
    const auto cortada = hacer(escribir("cortada.jpg", entera.left(entera.size() / 2)));
    EXPECT_EQ(cortada.resultado, Outcome::Ok);
}

TEST_F(ThumbnailGenerator, WritesWhatItMadeToTheSharedCache)
{
    // The space, semicolon and brackets have to be escaped in the URI. The URI gives the entry its
    // name, so a difference in escaping would leave the entry where entrada does not look.
    const QString sinMini = escribir("sin mini;[1].jpg", fJpeg(fConMarca(800, 600, Qt::red, Qt::blue)));
    const QString conMini = escribir("con mini.jpg",
        fJpegConExif(
            fConMarca(800, 600, Qt::red, Qt::red), 1, fJpeg(fConMarca(160, 120, Qt::green, Qt::green))));
    const QString pequena = escribir("pequena.jpg", fJpeg(fConMarca(100, 80, Qt::red, Qt::red)));
    ASSERT_EQ(hacer(sinMini).resultado, Outcome::Ok);
    ASSERT_EQ(hacer(conMini).resultado, Outcome::Ok);
    ASSERT_EQ(hacer(pequena).resultado, Outcome::Ok);

    const QImage grande(entrada("large", sinMini));
    ASSERT_FALSE(grande.isNull());
    // The entry is larger than the thumbnail asked for: the 800 x 600 photo was decoded, so it can
    // fill the 256 box even though the caller wanted only 133.
    EXPECT_EQ(grande.size(), QSize(256, 192));
    EXPECT_EQ(grande.text("Thumb::URI").toUtf8(), lumetra::cache::fUriDeRuta(sinMini));
    EXPECT_EQ(grande.text("Thumb::MTime").toLongLong(), QFileInfo(sinMini).lastModified().toSecsSinceEpoch());
    // Here the 160 x 120 embedded picture was used. It is too small for a 256 entry, so the result
    // goes to "normal" at 128 x 96.
    const QImage normal(entrada("normal", conMini));
    ASSERT_FALSE(normal.isNull());
    EXPECT_EQ(normal.size(), QSize(128, 96));
    // Never enlarged: a picture below 128 px is not written at all.
    EXPECT_EQ(entradas().size(), 2) << entradas().join(' ').toStdString();
}

TEST_F(ThumbnailGenerator, ReadsTheCacheAndRegeneratesStaleOrCorruptEntries)
{
    const QString archivo = escribir("foto.jpg", fJpeg(fConMarca(800, 600, Qt::red, Qt::red)));
    ASSERT_EQ(hacer(archivo).resultado, Outcome::Ok);
    const QString e = entrada("large", archivo);
    ASSERT_TRUE(QFile::exists(e));

    // Replace the entry by a blue one for the same file: the next call shows blue.
    lumetra::cache::EntryKey clave {
        lumetra::cache::fUriDeRuta(archivo), QFileInfo(archivo).lastModified().toSecsSinceEpoch()};
    QImage azul(256, 192, QImage::Format_RGB32);
    azul.fill(Qt::blue);
    ASSERT_TRUE(lumetra::cache::writeEntry(strCache + "/large", QFileInfo(e).fileName(), azul, clave));
    auto s = hacer(archivo);
    // The photo is entirely red, so blue can only have come from the planted entry.
    EXPECT_TRUE(fParecido(fMedia(s.imagen), Qt::blue));
    EXPECT_EQ(s.imagen.size(), QSize(133, 100));

    // The file changed since: the entry is stale, the photo is decoded again and the entry replaced.
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is moved backwards by an hour. An entry is stale whenever the times differ, not
    // only when the photo is newer, and the large step cannot be lost in whole seconds.
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    f.close();
    s = hacer(archivo);
    EXPECT_TRUE(fParecido(fMedia(s.imagen), Qt::red));
    EXPECT_TRUE(fParecido(fMedia(QImage(e)), Qt::red));

    // A corrupt entry is regenerated too.
    ASSERT_TRUE(fEscribirArchivo(e, QByteArray("\x89PNG\r\n\x1a\n garbage", 16)));
    s = hacer(archivo);
    EXPECT_EQ(s.resultado, Outcome::Ok);
    EXPECT_TRUE(fParecido(fMedia(s.imagen), Qt::red));
    EXPECT_FALSE(QImage(e).isNull());
}

TEST_F(ThumbnailGenerator, CacheThatCannotBeWrittenStillGivesTheThumbnail)
{
    const QString archivo = escribir("foto.jpg", fJpeg(fConMarca(800, 600, Qt::red, Qt::red)));
    // Read-only in effect (also for root): files stand where the folders should be.
    QDir().mkpath(strCache);
    ASSERT_TRUE(fEscribirArchivo(strCache + "/large", "x"));
    ASSERT_TRUE(fEscribirArchivo(strCache + "/fail", "x"));
    EXPECT_EQ(hacer(archivo).resultado, Outcome::Ok);
    EXPECT_EQ(hacer(ruta("no-es.jpg")).resultado, Outcome::NotListed);
    escribir("texto.jpg", "nada");
    EXPECT_EQ(hacer(ruta("texto.jpg")).resultado, Outcome::NoExtractor);
    // The blocking files go away so that the next part can create the real folders. Nothing was
    // stored for the photo so far, so the next call has to attempt a write and meets the size
    // limit.
    QFile::remove(strCache + "/large");
    QFile::remove(strCache + "/fail");

    // Full: writes beyond a few bytes fail (as on a full disk); no half entry is left behind.
    rlimit antes {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. It must be ignored
    // before the limit is lowered; the write then just returns an error, as on a full disk.
    auto senal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // limit again without privileges.
    limite.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    const auto s = hacer(archivo);
    // The entries and their sizes are collected now but judged only after the limit and the signal
    // handler are back. The limit binds the whole process, so a test report written to a file
    // could be cut short by it too.
    const QStringList escritas = entradas();
    QStringList tamanos;
    for (const QString& e : escritas)
        tamanos << QString::number(QFileInfo(strCache + "/" + e).size());
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, senal);
    EXPECT_EQ(s.resultado, Outcome::Ok);
    EXPECT_EQ(s.imagen.size(), QSize(133, 100));
    EXPECT_TRUE(escritas.isEmpty()) << escritas.join(' ').toStdString() << " "
                                    << tamanos.join(' ').toStdString();
}

TEST_F(ThumbnailGenerator, FailuresAreRecordedAndFilesInsideTheCacheAreNotCached)
{
    const QString texto = escribir("texto.jpg", "no es una foto");
    EXPECT_EQ(hacer(texto).resultado, Outcome::NoExtractor);
    // Failures are kept in a folder that carries the program's version. The second call on the
    // same file finds this entry and must give the same outcome as the first.
    const QString fallo = entrada("fail/lumetra-" LUMETRA_VERSION, texto);
    EXPECT_TRUE(QFile::exists(fallo)) << entradas().join(' ').toStdString();
    EXPECT_EQ(hacer(texto).resultado, Outcome::NoExtractor);
    const QString cabecera = escribir("cabecera.jpg", fJpeg(fConMarca(64, 64, Qt::red, Qt::red)).left(120));
    EXPECT_EQ(hacer(cabecera).resultado, Outcome::NoExtractor);
    EXPECT_TRUE(QFile::exists(entrada("fail/lumetra-" LUMETRA_VERSION, cabecera)));
    EXPECT_EQ(hacer(cabecera).resultado, Outcome::NoExtractor);

    // An entry an earlier run wrote with another verdict still only means "cannot be read": no message.
    const QString vieja = escribir("vieja.jpg", fJpeg(fConMarca(64, 64, Qt::red, Qt::red)).left(120));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(vieja).constData(), &st), 0);
    // The key is built from stat in the same units the generator compares, so the planted entry
    // counts as current for this file and is not dismissed as stale.
    const lumetra::cache::EntryKey clave {lumetra::cache::fUriDeRuta(vieja), st.st_mtim.tv_sec, st.st_size};
    QImage marca(1, 1, QImage::Format_ARGB32);
    marca.fill(Qt::transparent);
    // A failure entry is an ordinary PNG, here a single transparent pixel, with the verdict as an
    // extra text. It says SinImagen, yet the result expected below is NoExtractor, so the stored
    // verdict must not be passed on as it stands.
    ASSERT_TRUE(lumetra::cache::writeEntry(strCache + "/fail/lumetra-" LUMETRA_VERSION,
        lumetra::cache::fNombreEntrada(clave.uri), marca, clave, {{"X-Lumetra::Outcome", "SinImagen"}}));
    cThumbnailGenerator gen;
    gen.Filename = vieja;
    const auto t = gen.fGetThumbnail();
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.resultado, Outcome::NoExtractor); // not reported
    EXPECT_EQ(cThumbnailGenerator::make(gen.job()).resultado, Outcome::NoExtractor);

    // Once the file becomes a photo its failure entry is stale.
    escribir("texto.jpg", fJpeg(fConMarca(64, 64, Qt::red, Qt::red)));
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The rewrite may fall in the same second as the first version, and the times are compared in
    // whole seconds. Moving the time an hour ahead makes the failure entry stale for certain.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(hacer(texto).resultado, Outcome::Ok);

    // The cache's own pictures are shown but never thumbnailed into it.
    const QString dentro = strCache + "/large/propia.jpg";
    QDir().mkpath(strCache + "/large");
    ASSERT_TRUE(fEscribirArchivo(dentro, fJpeg(fConMarca(800, 600, Qt::red, Qt::red))));
    // Counted after the photo was placed there, since entradas lists that file too. An unchanged
    // count then means that no entry was added in any folder.
    const int antes = entradas().size();
    EXPECT_EQ(hacer(dentro).resultado, Outcome::Ok);
    EXPECT_EQ(entradas().size(), antes);
}

TEST_F(ThumbnailGenerator, UnreadableFileHasNoExtractor)
{
    // Root can read a file whatever its permission bits say, so the outcome expected below would
    // not occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    const QString archivo = escribir("privada.jpg", fJpeg(fConMarca(64, 64, Qt::red, Qt::red)));
    ASSERT_TRUE(QFile::setPermissions(archivo, QFileDevice::WriteOwner));
    EXPECT_EQ(hacer(archivo).resultado, Outcome::NoExtractor);
    // Unlike a file whose contents are no picture, one that cannot be opened leaves no failure
    // entry, so restoring its permissions is enough for it to be tried again.
    EXPECT_TRUE(entradas().isEmpty());
}

// A FIFO named like a photo or a video is no file to read: it never holds a worker.
TEST_F(ThumbnailGenerator, FifoIsNeverWaitedOn)
{
    for (const char* nombre : {"x.JPG", "clip.mp4"}) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(ruta(nombre)).constData(), 0600), 0);
        // Run on another thread so that a blocked open shows up as a failed test, not as a hang.
        // The loop waits up to 500 * 10 ms, or 5 seconds. The fatal check comes before result(),
        // which would itself wait for the worker.
        QFuture<Outcome> f = QtConcurrent::run([this, nombre] { return hacer(ruta(nombre)).resultado; });
        for (int i = 0; i < 500 && !f.isFinished(); ++i)
            QThread::msleep(10);
        ASSERT_TRUE(f.isFinished()) << nombre;
        EXPECT_EQ(f.result(), Outcome::NoExtractor) << nombre;
    }
}

TEST_F(ThumbnailGenerator, WorkersInParallelGiveTheSameThumbnails)
{
    QStringList archivos;
    for (int i = 0; i < 24; ++i) {
        // The 24 hues are 15 degrees apart, from 0 to 345, so a thumbnail delivered for the wrong
        // file is seen by its colour. Odd files are plain and even ones have an embedded picture
        // of the same colour, which keeps both routes running side by side.
        const QColor color = QColor::fromHsv(i * 15, 255, 255);
        archivos << escribir(QString("f%1.jpg").arg(i),
            i % 2 ? fJpeg(fConMarca(640, 480, color, color))
                  : fJpegConExif(
                      fConMarca(640, 480, color, color), 1, fJpeg(fConMarca(160, 120, color, color))));
    }
    // A name that does not exist goes last, so a failure is mixed in with the successes. It has no
    // picture, which is why the colour is checked only for i below 24.
    archivos << ruta("falta.jpg");
    // blockingMapped returns the results in the order of its input, so index i refers to the same
    // file in both lists.
    const QList<cThumbnailGenerator::Output> paralelo
        = QtConcurrent::blockingMapped(archivos, [](const QString& a) { return hacer(a); });
    ASSERT_EQ(paralelo.size(), archivos.size());
    for (qsizetype i = 0; i < archivos.size(); ++i) {
        const auto serie = hacer(archivos[i]);
        EXPECT_EQ(paralelo[i].resultado, serie.resultado) << i;
        EXPECT_EQ(paralelo[i].imagen.size(), serie.imagen.size()) << i;
        if (i < 24) {
            EXPECT_TRUE(fParecido(fMedia(paralelo[i].imagen), QColor::fromHsv(i * 15, 255, 255))) << i;
        }
    }
}

class VideoThumbnailGenerator : public ThumbnailGenerator {
protected:
    // The base SetUp comes first because the tests need its folders and cache variable. Skipping
    // here keeps the test body from running where ffmpeg is absent.
    void SetUp() override
    {
        ThumbnailGenerator::SetUp();
        if (!fHayFfmpeg())
            GTEST_SKIP() << "ffmpeg is not installed";
    }
    // Makes a synthetic clip, by default 320 x 240, 10 frames a second for 2 seconds. The options
    // stand between input and output, so ffmpeg applies them to the output; the container follows
    // from the file's extension unless they name one with -f.
    QString video(const QString& nombre, const QStringList& opciones,
        const QString& fuente = "testsrc2=s=320x240:r=10:d=2")
    {
        const QString archivo = ruta(nombre);
        EXPECT_TRUE(fFfmpeg(QStringList {"-f", "lavfi", "-i", fuente} + opciones + QStringList {archivo}));
        return archivo;
    }
};

TEST_F(VideoThumbnailGenerator, FrameOfEveryKindUprightWithSquarePixels)
{
    const struct {
        const char* nombre;
        QStringList opciones;
        QSize esperado;
    } casos[] = {
        {"h264.mp4", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, {133, 100}},
        {"mpeg4.avi", {"-c:v", "mpeg4"}, {133, 100}},
        {"wmv2.wmv", {"-c:v", "wmv2"}, {133, 100}},
        {"flv.flv", {"-c:v", "flv"}, {133, 100}},
        {"mpeg2.mpg", {"-c:v", "mpeg2video", "-f", "mpeg"}, {133, 100}},
        {"movil.3gp", {"-c:v", "libx264", "-profile:v", "baseline", "-pix_fmt", "yuv420p"}, {133, 100}},
        // Stored pixels twice as wide as tall: shown 640 x 240.
        {"ancha.mov", {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-vf", "setsar=2"}, {133, 50}},
    };
    for (const auto& c : casos) {
        const QString archivo = video(c.nombre, c.opciones);
        const auto s = hacer(archivo);
        ASSERT_EQ(s.resultado, Outcome::Ok) << c.nombre;
        EXPECT_EQ(s.imagen.size(), c.esperado) << c.nombre;
        EXPECT_TRUE(QFile::exists(entrada("large", archivo))) << c.nombre;
    }
}

TEST_F(VideoThumbnailGenerator, TurnedVideoIsShownAsPlayersShowIt)
{
    // Filmed upright: a quarter turn in the display matrix. ffmpeg's own rotation of the same
    // frame is the reference picture.
    const QString plano = video("plano.mp4", {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "1"});
    const QString girada = ruta("girada.mp4");
    // Copies the stream without encoding it again, so both files hold identical frames and differ
    // only in the rotation stored beside them.
    ASSERT_TRUE(fFfmpeg({"-i", plano, "-c", "copy", "-metadata:s:v:0", "rotate=90", girada}));
    const auto s = hacer(girada);
    ASSERT_EQ(s.resultado, Outcome::Ok);
    ASSERT_EQ(s.imagen.size(), QSize(100, 133));
    const QString referencia = ruta("referencia.png");
    // 0.2 s is a tenth of the 2 second clip, the point at which the generator takes its frame. The
    // forced size of 100x133 lets the two pictures be compared pixel by pixel.
    ASSERT_TRUE(fFfmpeg({"-ss", "0.2", "-i", girada, "-frames:v", "1", "-s", "100x133", referencia}));
    const QImage ref = QImage(referencia).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(ref.size(), s.imagen.size());
    qint64 diferencia = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x)
            diferencia += std::abs(qGray(ref.pixel(x, y)) - qGray(s.imagen.pixel(x, y)));
    // Mean grey difference per pixel, on a scale of 0 to 255. Different scaling and colour
    // conversion cost a little, so equality is not asked for; with 13,300 pixels the sum must stay
    // below 266,000.
    EXPECT_LT(diferencia / (ref.width() * ref.height()), 20);
}

TEST_F(VideoThumbnailGenerator, FrameAtATenthOfTheDuration)
{
    // Black for the first 0.3 s, white after it; a tenth of 5 s is white. A keyframe every frame
    // so the seek lands where it is asked to.
    const QString archivo = video("negro-blanco.mp4",
        {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "1", "-vf",
            "geq=lum='if(lt(T,0.3),16,235)':cb=128:cr=128"},
        "color=c=black:s=160x120:r=10:d=5");
    const auto s = hacer(archivo);
    ASSERT_EQ(s.resultado, Outcome::Ok);
    EXPECT_TRUE(fParecido(fMedia(s.imagen), Qt::white)) << fMedia(s.imagen).name().toStdString();
}

TEST_F(VideoThumbnailGenerator, DamagedVideos)
{
    const QString entero = video("entero.mp4", {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    QFile f(entero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // ffmpeg writes the index (moov) at the end: cutting the tail leaves an MP4 without it.
    const qsizetype moov = bytes.lastIndexOf("moov");
    ASSERT_GT(moov, 8);
    // An MP4 box starts with a four-byte size and then its name, so cutting four bytes before
    // "moov" removes the whole box, including its size.
    const QString sinIndice = escribir("sin-indice.mp4", bytes.left(moov - 4));
    EXPECT_EQ(hacer(sinIndice).resultado, Outcome::NoExtractor);

    // Index first, then the picture data cut away: it opens but no frame comes.
    const QString rapido
        = video("rapido.mp4", {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart"});
    QFile r(rapido);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QByteArray b = r.readAll();
    const qsizetype mdat = b.indexOf("mdat");
    ASSERT_GT(mdat, 0);
    // Keeps the box's size and name but none of its contents: the index is whole and describes
    // frames whose data is not there.
    const QString sinDatos = escribir("sin-datos.mp4", b.left(mdat + 4));
    EXPECT_EQ(hacer(sinDatos).resultado, Outcome::NoExtractor);

    // Neither is worth a message on every redraw of its page.
    for (const QString& archivo : {sinIndice, sinDatos}) {
        // Both files already failed above, so these calls may be answered from a recorded failure;
        // that must stay unreported as well.
        cThumbnailGenerator gen;
        gen.Filename = archivo;
        const auto t = gen.fGetThumbnail();
        EXPECT_FALSE(t.ok);
        EXPECT_FALSE(cThumbnailGenerator::isReported(t.resultado)) << archivo.toStdString();
    }
}
