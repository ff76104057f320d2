// SPDX-License-Identifier: GPL-3.0-or-later
// HEIC, PNG and WebP photos as phones and the web make them: their EXIF read as the JPG they were made
// from gives it, their thumbnails and full-view pictures upright, and their damaged or unusual files.
// The HEIC files are encoded by heif-enc (skipped when it is not installed) from JPEG files made here,
// and rebuilt box by box where a test needs boxes heif-enc does not write (grids, irot, imir, clap).
#include "ImagingFixtures.h"
#include "exif/mdlExif.h"
#include "imaging/HeifImage.h"
#include "imaging/ImageLimits.h"
#include "imaging/PhotoDocument.h"
#include "imaging/cThumbnailGenerator.h"
#include "support/ContainerBuilder.h"
#include "support/ExifBuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lumetra::test;
using lumetra::cThumbnailGenerator;
using Outcome = cThumbnailGenerator::Outcome;

namespace {

const QColor kRojo(220, 30, 30), kVerde(30, 200, 30), kAzul(30, 30, 220), kAmarillo(230, 220, 30);

// Four quadrants: red top left, green top right, blue bottom left, yellow bottom right.
QImage fCuadrantes(int w, int h, QImage::Format formato = QImage::Format_RGB32)
{
    QImage img(w, h, formato);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, kRojo);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, kVerde);
    p.fillRect(0, h / 2, w / 2, h - h / 2, kAzul);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, kAmarillo);
    return img;
}

// The colour at the centre of a quadrant (0 top left, 1 top right, 2 bottom left, 3 bottom right).
QColor fCuadrante(const QImage& img, int q)
{
    const int x = (q % 2 == 0 ? 1 : 3) * img.width() / 4, y = (q < 2 ? 1 : 3) * img.height() / 4;
    return img.pixelColor(x, y);
}

void fEsperarCuadrantes(const QImage& img, QColor a, QColor b, QColor c, QColor d)
{
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(fParecido(fCuadrante(img, 0), a)) << fCuadrante(img, 0).name().toStdString();
    EXPECT_TRUE(fParecido(fCuadrante(img, 1), b)) << fCuadrante(img, 1).name().toStdString();
    EXPECT_TRUE(fParecido(fCuadrante(img, 2), c)) << fCuadrante(img, 2).name().toStdString();
    EXPECT_TRUE(fParecido(fCuadrante(img, 3), d)) << fCuadrante(img, 3).name().toStdString();
}

QByteArray fGuardar(const QImage& img, const char* formato)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, formato);
    if (!w.write(img))
        return {};
    return bytes;
}

std::string fStd(const QByteArray& b)
{
    return b.toStdString();
}

// A camera photo's EXIF block: capture date, image date, orientation.
std::string fTiff(uint16_t orientacion)
{
    return exifbuild::fBuildTiff(exifbuild::fCameraTiff({.intel = false,
                                     .orientation = orientacion,
                                     .dateTime = "2019:05:04 10:11:13",
                                     .dateTimeOriginal = "2019:05:04 10:11:12"}))
        .bytes;
}

class PhoneFormats : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString fRuta(const char* nombre) const { return dir.path() + QLatin1Char('/') + QLatin1String(nombre); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("heif-enc")).isEmpty())
            GTEST_SKIP() << "heif-enc (libheif-examples) is not installed";
    }

    // The picture as a JPEG holding tiff as its EXIF block (none when empty).
    QString fJpg(const char* nombre, const QImage& img, const std::string& tiff)
    {
        const QString ruta = fRuta(nombre);
        const QByteArray jpeg = lumetra::test::fJpeg(img, 92);
        const std::string bytes = tiff.empty() ? fStd(jpeg) : exifbuild::fJpeg(tiff, {}, fStd(jpeg));
        EXPECT_TRUE(fEscribirArchivo(ruta, QByteArray::fromStdString(bytes)));
        return ruta;
    }

    // heif-enc from the JPEG or PNG at origen; its EXIF block goes into the HEIC's Exif item.
    QString fHeic(const QString& origen, const char* nombre, QStringList opciones = {})
    {
        const QString ruta = fRuta(nombre);
        QProcess p;
        p.start(QStringLiteral("heif-enc"), opciones + QStringList {"-q", "60", "-o", ruta, origen});
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return ruta;
    }

    static QByteArray fLeer(const QString& ruta)
    {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static lumetra::heif::Picture fPrimaria(const QString& ruta)
    {
        const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY);
        const lumetra::heif::Picture p = lumetra::heif::decodePrimary(fd);
        ::close(fd);
        return p;
    }

    static cThumbnailGenerator::Output fMiniatura(const QString& ruta, int lado)
    {
        return cThumbnailGenerator::make({ruta, lado, lado, 36});
    }
};

} // namespace

TEST_F(PhoneFormats, ExifOfHeicPngAndWebpAgreesWithTheirJpg)
{
    const QImage img = fCuadrantes(320, 240);
    const std::string tiff = fTiff(6);
    const QString jpg = fJpg("IMG_0001.JPG", img, tiff);
    const QString heic = fHeic(jpg, "IMG_0001.HEIC");
    ASSERT_TRUE(fEscribirArchivo(fRuta("Captura.png"),
        QByteArray::fromStdString(heifbuild::fPngWithExif(fStd(fGuardar(img, "png")), tiff))));
    QStringList rutas {heic, fRuta("Captura.png")};
    if (QImageWriter::supportedImageFormats().contains("webp")) {
        ASSERT_TRUE(fEscribirArchivo(fRuta("web.webp"),
            QByteArray::fromStdString(
                heifbuild::fWebPWithExif(fStd(fGuardar(img, "webp")), tiff, 320, 240))));
        rutas << fRuta("web.webp");
    } else {
        ADD_FAILURE() << "no WebP writer: install qt6-image-formats-plugins";
    }

    const std::string j = QFile::encodeName(jpg).toStdString();
    const mdlExif::ExifDates esperadas = mdlExif::fLoadExifDates(j);
    ASSERT_TRUE(esperadas.DateTimeOriginal.has_value());
    const std::string informe = mdlExif::fExifReport(j);
    for (const QString& r : rutas) {
        SCOPED_TRACE(r.toStdString());
        const std::string s = QFile::encodeName(r).toStdString();
        EXPECT_EQ(mdlExif::fLoadExifDates(s), esperadas);
        EXPECT_EQ(mdlExif::fOrientationFromFile(s), 6);
        EXPECT_EQ(mdlExif::fExifReport(s), informe);
        // The pictures themselves open too (Qt's readers for PNG and WebP, libheif for HEIC).
        const lumetra::PhotoDecode v = lumetra::decodePhoto(r, 0, QSize(1280, 800), false);
        // Qt's readers leave PNG and WebP as stored; a HEIC's EXIF orientation is never applied.
        EXPECT_EQ(v.image.size(), QSize(320, 240));
        const auto m = fMiniatura(r, 100);
        EXPECT_EQ(m.resultado, Outcome::Ok);
        EXPECT_EQ(m.imagen.size(), QSize(100, 75));
    }
}

TEST_F(PhoneFormats, HeicThumbnailItemWhenLargeEnoughElseThePrimaryScaled)
{
    const QString jpg = fJpg("a.jpg", fCuadrantes(1024, 768), fTiff(1));
    const QString conMini = fHeic(jpg, "con.heic", {"-t", "320"});
    const QString sinMini = fHeic(jpg, "sin.heic");
    struct Caso {
        QString ruta;
        int lado;
        bool desdeMiniatura;
    } casos[] = {{conMini, 100, true}, {conMini, 300, true}, {conMini, 512, false}, {sinMini, 100, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ruta.toStdString() + " " + std::to_string(c.lado));
        const int fd = ::open(QFile::encodeName(c.ruta).constData(), O_RDONLY);
        const lumetra::heif::Picture p = lumetra::heif::decodeThumbnail(fd, QSize(c.lado, c.lado));
        ::close(fd);
        ASSERT_EQ(p.status, lumetra::heif::Status::Ok);
        EXPECT_EQ(p.fromThumbnail, c.desdeMiniatura);
        EXPECT_EQ(p.primary, QSize(1024, 768));
        fEsperarCuadrantes(p.image, kRojo, kVerde, kAzul, kAmarillo);
    }
    // Through the generator and into the shared cache, as the grid and lumetra-cli make it.
    const auto m = fMiniatura(conMini, 133);
    ASSERT_EQ(m.resultado, Outcome::Ok);
    EXPECT_FALSE(m.errorCache.has_value());
    EXPECT_EQ(m.imagen.size(), QSize(133, 100));
    fEsperarCuadrantes(m.imagen, kRojo, kVerde, kAzul, kAmarillo);
    const auto visto = cThumbnailGenerator::make({conMini, 133, 133, 36, true});
    EXPECT_EQ(visto.resultado, Outcome::Ok) << "found in the cache";
}

TEST_F(PhoneFormats, TransformationsAreAppliedOnceAndTheExifOrientationNotAgain)
{
    const QString jpg = fJpg("a.jpg", fCuadrantes(256, 128), {});
    const auto parts = heifbuild::fPrimaryParts(fStd(fLeer(fHeic(jpg, "base.heic"))));
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->width, 256u);
    struct Caso {
        const char* nombre;
        std::vector<std::string> propiedades;
        QSize tam;
        QColor a, b, c, d; // quadrants expected
    } casos[] = {
        // A quarter turn anticlockwise: the top left comes to the bottom left.
        {"irot", {heifbuild::fIrot(1)}, QSize(128, 256), kVerde, kAmarillo, kRojo, kAzul},
        {"imir", {heifbuild::fImir(1)}, QSize(256, 128), kVerde, kRojo, kAmarillo, kAzul},
        {"clap", {heifbuild::fClap(128, 64)}, QSize(128, 64), kRojo, kVerde, kAzul, kAmarillo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        heifbuild::Heif h;
        h.properties = {parts->configuration, heifbuild::fIspe(parts->width, parts->height)};
        for (const std::string& p : c.propiedades)
            h.properties.push_back(p);
        std::vector<uint16_t> indices;
        for (size_t k = 0; k < h.properties.size(); ++k)
            indices.push_back(uint16_t(k + 1));
        // The Exif item says "rotate 90 clockwise" as a phone's does beside its irot: not applied.
        h.items = {{.id = 1, .type = parts->itemType, .data = parts->coded, .properties = indices},
            {.id = 2, .type = "Exif", .data = heifbuild::fExifPayload(fTiff(6))}};
        h.references = {{"cdsc", 2, {1}}};
        const QString ruta = fRuta(c.nombre) + QStringLiteral(".heic");
        ASSERT_TRUE(fEscribirArchivo(ruta, QByteArray::fromStdString(heifbuild::fBuildHeif(h))));
        const lumetra::PhotoDecode v = lumetra::decodePhoto(ruta, 0, QSize(1280, 800), false);
        EXPECT_EQ(v.image.size(), c.tam);
        EXPECT_TRUE(v.complete());
        fEsperarCuadrantes(v.image, c.a, c.b, c.c, c.d);
        const auto m = fMiniatura(ruta, 64);
        ASSERT_EQ(m.resultado, Outcome::Ok);
        fEsperarCuadrantes(m.imagen, c.a, c.b, c.c, c.d);
        EXPECT_EQ(mdlExif::fOrientationFromFile(QFile::encodeName(ruta).toStdString()), 6);
    }
}

TEST_F(PhoneFormats, GridImageIsAssembledFromItsTiles)
{
    // Four tiles of one colour each, encoded apart and put in a 2 x 2 grid item (its description in
    // idat, as phones write it), of the tiles' coded size.
    const QColor colores[] = {kRojo, kVerde, kAzul, kAmarillo};
    heifbuild::Heif h;
    h.primary = 1;
    h.items.push_back({.id = 1, .type = "grid", .data = {}, .inIdat = true});
    QSize tile;
    std::vector<uint32_t> tiles;
    for (int k = 0; k < 4; ++k) {
        QImage t(64, 48, QImage::Format_RGB32);
        t.fill(colores[k]);
        const std::string nombre = "t" + std::to_string(k) + ".jpg";
        const auto parts = heifbuild::fPrimaryParts(
            fStd(fLeer(fHeic(fJpg(nombre.c_str(), t, {}), (nombre + ".heic").c_str()))));
        ASSERT_TRUE(parts.has_value());
        tile = QSize(int(parts->width), int(parts->height));
        h.properties.push_back(parts->configuration);
        h.properties.push_back(heifbuild::fIspe(parts->width, parts->height));
        const uint16_t cfg = uint16_t(h.properties.size() - 1);
        h.items.push_back({.id = uint32_t(2 + k),
            .type = parts->itemType,
            .data = parts->coded,
            .properties = {cfg, uint16_t(cfg + 1)},
            .hidden = true});
        tiles.push_back(uint32_t(2 + k));
    }
    h.items[0].data = heifbuild::fGridPayload(2, 2, uint32_t(tile.width() * 2), uint32_t(tile.height() * 2));
    h.properties.push_back(heifbuild::fIspe(uint32_t(tile.width() * 2), uint32_t(tile.height() * 2)));
    h.items[0].properties = {uint16_t(h.properties.size())};
    h.references = {{"dimg", 1, tiles}};
    const QString ruta = fRuta("grid.heic");
    ASSERT_TRUE(fEscribirArchivo(ruta, QByteArray::fromStdString(heifbuild::fBuildHeif(h))));
    const lumetra::heif::Picture p = fPrimaria(ruta);
    ASSERT_EQ(p.status, lumetra::heif::Status::Ok);
    EXPECT_EQ(p.image.size(), tile * 2);
    fEsperarCuadrantes(p.image, kRojo, kVerde, kAzul, kAmarillo);
    EXPECT_EQ(fMiniatura(ruta, 66).resultado, Outcome::Ok);
}

TEST_F(PhoneFormats, TenBitAndAlphaImagesDecode)
{
    // A 16-bit PNG becomes a 10-bit HEIC; a PNG with transparency keeps it as an alpha plane.
    QImage hondo = fCuadrantes(128, 96, QImage::Format_RGBA64);
    ASSERT_TRUE(hondo.save(fRuta("hondo.png"), "PNG"));
    QImage alfa = fCuadrantes(128, 96, QImage::Format_ARGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            alfa.setPixelColor(x, y, QColor(0, 0, 0, 0));
    ASSERT_TRUE(alfa.save(fRuta("alfa.png"), "PNG"));
    const QString diez = fHeic(fRuta("hondo.png"), "diez.heic", {"-b", "10"});
    const QString transparente = fHeic(fRuta("alfa.png"), "alfa.heic");

    const lumetra::heif::Picture d = fPrimaria(diez);
    ASSERT_EQ(d.status, lumetra::heif::Status::Ok);
    fEsperarCuadrantes(d.image, kRojo, kVerde, kAzul, kAmarillo);
    const lumetra::heif::Picture a = fPrimaria(transparente);
    ASSERT_EQ(a.status, lumetra::heif::Status::Ok);
    EXPECT_TRUE(a.image.hasAlphaChannel());
    EXPECT_LT(fCuadrante(a.image, 0).alpha(), 20);
    EXPECT_GT(fCuadrante(a.image, 3).alpha(), 235);
    fEsperarCuadrantes(a.image.convertToFormat(QImage::Format_RGB32).copy(64, 0, 64, 96).scaled(128, 96),
        kVerde, kVerde, kAmarillo, kAmarillo);
}

TEST_F(PhoneFormats, RefusedHeicShowsThePlaceholderAndOneWithoutExifHasNoDates)
{
    const QString jpg = fJpg("a.jpg", fCuadrantes(320, 240), {});
    const QString sinExif = fHeic(jpg, "sin_exif.heic");
    const std::string s = QFile::encodeName(sinExif).toStdString();
    EXPECT_EQ(mdlExif::fLoadExifDates(s), mdlExif::ExifDates {});
    EXPECT_EQ(mdlExif::fExifReport(s), std::string(mdlExif::kSinInformacion));
    EXPECT_EQ(fMiniatura(sinExif, 100).resultado, Outcome::Ok);

    // Cut short in its coded data, or cut in its boxes, or not a HEIF at all behind its name.
    const QByteArray entero = fLeer(sinExif);
    ASSERT_TRUE(fEscribirArchivo(fRuta("mitad.heic"), entero.left(entero.size() * 2 / 3)));
    ASSERT_TRUE(fEscribirArchivo(fRuta("cabecera.heic"), entero.left(200)));
    ASSERT_TRUE(fEscribirArchivo(fRuta("texto.heic"), QByteArray(5000, 'x')));
    for (const char* n : {"mitad.heic", "cabecera.heic", "texto.heic"}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(lumetra::decodePhoto(fRuta(n), 0, QSize(1280, 800), false).image.isNull());
        EXPECT_EQ(fMiniatura(fRuta(n), 100).resultado, Outcome::NoExtractor);
    }
}

TEST_F(PhoneFormats, HeifDecodesHoldTheirMemoryInTheDecodeBudget)
{
    const QString heic = fHeic(fJpg("a.jpg", fCuadrantes(640, 480), {}), "a.heic");
    EXPECT_EQ(lumetra::estimateHeifDecodeBytes(QSize(640, 480), 8, false), 640 * 480 * 10);
    EXPECT_EQ(lumetra::estimateHeifDecodeBytes(QSize(640, 480), 10, true), 640 * 480 * 16);
    lumetra::DecodeBudget& budget = lumetra::DecodeBudget::instance();
    const std::int64_t total = budget.total();
    budget.setTotal(640 * 480 * 10 - 1);
    const auto m = cThumbnailGenerator::make({heic, 100, 100, 36});
    const lumetra::heif::Picture p = fPrimaria(heic);
    budget.setTotal(total);
    EXPECT_EQ(m.resultado, Outcome::NoPicture) << "not recorded as unreadable: it may fit another time";
    EXPECT_EQ(p.status, lumetra::heif::Status::NoMemory);
    EXPECT_EQ(fMiniatura(heic, 100).resultado, Outcome::Ok);
}
