// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/cThumbnailGenerator.h"

#include "base/FileIo.h"
#include "catalogue/MediaKinds.h"
#include "imaging/BoxFit.h"
#include "imaging/HeifImage.h"
#include "imaging/ImageLimits.h"
#include "imaging/JpegHeader.h"
#include "imaging/ThumbnailCache.h"
#include "imaging/VideoFrame.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

namespace {

using Outcome = cThumbnailGenerator::Outcome;
using lumetra::fitToBox;
namespace cache = lumetra::cache;

constexpr quint32 kFlagAspecto = 0x4; // IEIFLAG_ASPECT: keep the picture's proportions
constexpr int kLadoLarge = 256;
constexpr int kLadoNormal = 128;
// EXIF lives in APP1 (at most 64 KiB) near the start; the frame header follows it.
constexpr qint64 kCabecera = 128 * 1024;
constexpr qint64 kCabeceraMax = 1024 * 1024;
const QByteArray kClaveResultado = QByteArrayLiteral("X-Lumetra::Outcome");

int fLargo(QSize s)
{
    return std::max(s.width(), s.height());
}

QImage fEscalar(const QImage& imagen, QSize destino)
{
    if (imagen.size() == destino)
        return imagen;
    return imagen.scaled(destino, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Whether a picture of this size is enough for the box without enlarging. A picture smaller than
// its cache size on both sides is the whole original: nothing larger exists.
bool fBasta(QSize tam, QSize caja, bool bolAspecto, int intLadoCubo)
{
    if (fLargo(tam) < intLadoCubo)
        return true;
    const QSize necesario = bolAspecto ? tam.scaled(caja, Qt::KeepAspectRatio) : caja;
    return tam.width() >= necesario.width() && tam.height() >= necesario.height();
}

struct Contexto {
    QString strRuta; // absolute, clean
    QSize caja;
    bool bolAspecto = true;
    bool bolCache = true; // false for files inside the cache itself
    QString strCache;
    QString strNombre;
    cache::EntryKey clave;
    bool bolSoloComprobar = false;
    bool bolLargeValida = false;
    bool bolNormalValida = false;
    bool bolSinDecodificador = false; // no video module: the file is not known to be unreadable
    lumetra::UniqueFd fd; // the file itself, opened without blocking and checked to be regular
    std::optional<lumetra::SysError> errorCache;
};

QString fCarpetaFallos(const Contexto& c)
{
    return c.strCache + QStringLiteral("/fail/lumetra-" LUMETRA_VERSION);
}

// Writes what was made, never enlarged: at large when it reaches 256 on its long side, else at
// normal when it reaches 128. The first error the cache gave is kept in c.
void fGuardar(Contexto& c, const QImage& hecha)
{
    if (!c.bolCache || hecha.isNull())
        return;
    const int largo = fLargo(hecha.size());
    lumetra::Status escrito;
    if (largo >= kLadoLarge && !c.bolLargeValida) {
        const QSize s = fitToBox(hecha.size(), QSize(kLadoLarge, kLadoLarge), true);
        escrito = cache::writeEntry(
            c.strCache + QStringLiteral("/large"), c.strNombre, fEscalar(hecha, s), c.clave);
    } else if (largo >= kLadoNormal && largo < kLadoLarge && !c.bolNormalValida) {
        const QSize s = fitToBox(hecha.size(), QSize(kLadoNormal, kLadoNormal), true);
        escrito = cache::writeEntry(
            c.strCache + QStringLiteral("/normal"), c.strNombre, fEscalar(hecha, s), c.clave);
    }
    if (!escrito && !c.errorCache)
        c.errorCache = escrito.error();
}

// The decoded picture fitted to the box. Scaling that yields nothing (out of memory) is a reader that
// took the file and gave no picture.
cThumbnailGenerator::Output fOk(const Contexto& c, const QImage& imagen)
{
    const QSize destino = fitToBox(imagen.size(), c.caja, c.bolAspecto);
    QImage hecha = fEscalar(imagen, destino).convertToFormat(QImage::Format_RGB32);
    if (hecha.isNull())
        return {Outcome::NoPicture, {}};
    return {Outcome::Ok, std::move(hecha)};
}

cThumbnailGenerator::Output fDeCache(Contexto& c)
{
    const struct {
        const char* carpeta;
        int lado;
        bool* valida;
    } cubos[] = {{"/large/", kLadoLarge, &c.bolLargeValida}, {"/normal/", kLadoNormal, &c.bolNormalValida}};
    for (const auto& cubo : cubos) {
        if (c.bolSoloComprobar) {
            const QString entrada = c.strCache + QLatin1String(cubo.carpeta) + c.strNombre;
            const std::optional<QSize> tam = cache::validEntrySize(entrada, c.clave);
            if (!tam)
                continue;
            *cubo.valida = true;
            if (fBasta(*tam, c.caja, c.bolAspecto, cubo.lado))
                return {Outcome::Ok, {}};
            continue;
        }
        const QImage imagen
            = cache::readEntry(c.strCache + QLatin1String(cubo.carpeta) + c.strNombre, c.clave);
        if (imagen.isNull())
            continue;
        *cubo.valida = true;
        if (fBasta(imagen.size(), c.caja, c.bolAspecto, cubo.lado))
            return fOk(c, imagen);
    }
    return {Outcome::NoExtractor, {}};
}

// The first n bytes of the file (fewer when it is shorter).
lumetra::Result<QByteArray> fLeerInicio(const Contexto& c, qint64 n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    const auto leido = lumetra::fileio::preadAll(c.fd.get(), bytes.data(), size_t(n), 0, {});
    if (!leido)
        return leido.error();
    bytes.resize(qsizetype(*leido));
    return bytes;
}

// The embedded thumbnail fitted to the box, whatever its size: for a photo too large to decode here.
cThumbnailGenerator::Output fDeMiniaturaSola(const Contexto& c, const lumetra::jpeg::JpegHeader& cab)
{
    QImage mini;
    if (cab.thumbnail.empty()
        || !mini.loadFromData(reinterpret_cast<const uchar*>(cab.thumbnail.data()),
            static_cast<int>(cab.thumbnail.size()), "JPEG"))
        return {Outcome::NoExtractor, {}};
    return fOk(c, lumetra::jpeg::fEnderezar(mini, cab.orientation));
}

cThumbnailGenerator::Output fDeFoto(Contexto& c)
{
    // A file that cannot be read is one nothing here reads: the outcome carries no error number.
    lumetra::Result<QByteArray> inicio = fLeerInicio(c, kCabecera);
    if (!inicio)
        return {Outcome::NoExtractor, {}};
    QByteArray cabecera = std::move(inicio).value();
    auto cab = lumetra::jpeg::parseJpegHeader(std::string_view(cabecera.constData(), cabecera.size()));
    if (cab.truncated && cabecera.size() == kCabecera) {
        if (lumetra::Result<QByteArray> mas = fLeerInicio(c, kCabeceraMax)) {
            cabecera = std::move(mas).value();
            cab = lumetra::jpeg::parseJpegHeader(std::string_view(cabecera.constData(), cabecera.size()));
        }
    }

    // The embedded thumbnail, when it is large enough and shows the whole photo (same proportions).
    if (cab.isJpeg && cab.size.isValid() && !cab.thumbnail.empty()) {
        const QSize visto = lumetra::jpeg::fTamanoDerecho(cab.size, cab.orientation);
        const QSize objetivo = fitToBox(visto, c.caja, c.bolAspecto);
        QImage mini;
        if (mini.loadFromData(reinterpret_cast<const uchar*>(cab.thumbnail.data()),
                static_cast<int>(cab.thumbnail.size()), "JPEG")) {
            const qint64 a = qint64(mini.width()) * cab.size.height();
            const qint64 b = qint64(mini.height()) * cab.size.width();
            const bool proporcion = std::abs(a - b) * 50 <= std::max(a, b); // within 2 %
            const QSize miniVista = lumetra::jpeg::fTamanoDerecho(mini.size(), cab.orientation);
            if (proporcion && miniVista.width() >= objetivo.width()
                && miniVista.height() >= objetivo.height()) {
                const QImage derecha = lumetra::jpeg::fEnderezar(mini, cab.orientation);
                fGuardar(c, derecha);
                QImage hecha = fEscalar(derecha, objetivo).convertToFormat(QImage::Format_RGB32);
                if (hecha.isNull())
                    return {Outcome::NoPicture, {}};
                return {Outcome::Ok, std::move(hecha)};
            }
        }
    }

    // A scaled decode: libjpeg's DCT scaling gives the picture at 1/2, 1/4 or 1/8 without decoding it
    // whole. It reads the descriptor checked above, never the path again.
    QFile archivo;
    if (!archivo.open(c.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {Outcome::NoExtractor, {}};
    QImageReader reader(&archivo);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {Outcome::NoExtractor, {}};
    const bool girada = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize guardado = reader.size();
    if (guardado.isValid() && !guardado.isEmpty()) {
        const QSize visto = girada ? guardado.transposed() : guardado;
        QSize decodificar = fitToBox(visto, c.caja, true);
        if (c.bolCache) {
            const QSize grande = fitToBox(visto, QSize(kLadoLarge, kLadoLarge), true);
            if (fLargo(grande) > fLargo(decodificar))
                decodificar = grande;
        }
        if (!c.bolAspecto && fLargo(c.caja) > fLargo(decodificar))
            decodificar = fitToBox(visto, c.caja.expandedTo(c.caja.transposed()), true);
        if (decodificar != visto)
            reader.setScaledSize(girada ? decodificar.transposed() : decodificar);
    }
    // The decodes of a page run at once; what each may hold comes out of one budget, and the rest wait
    // for their turn. A photo that would not fit even alone gets its embedded thumbnail, or nothing.
    std::int64_t intNecesario = 0;
    if (cab.isJpeg && cab.size.isValid()) {
        const QSize pedido = reader.scaledSize().isValid() ? reader.scaledSize() : guardado;
        intNecesario = lumetra::estimateJpegDecodeBytes(
            cab.size, cab.coefficients, cab.progressive, lumetra::jpeg::fEscalaDct(guardado, pedido));
    } else if (guardado.isValid()) {
        // PNG, WebP: decoded whole at 32 bits a pixel, then the converted copy.
        intNecesario = 2 * std::int64_t(guardado.width()) * guardado.height() * 4;
    }
    lumetra::DecodeBudget::Lease turno(lumetra::DecodeBudget::instance(), intNecesario);
    if (!turno.ok())
        return fDeMiniaturaSola(c, cab);
    const QImage imagen = reader.read();
    if (imagen.isNull()) {
        // No memory for the picture at this moment is no verdict on the file.
        const QSize salida = reader.scaledSize().isValid() ? reader.scaledSize() : guardado;
        if (salida.isValid() && !salida.isEmpty() && QImage(salida, QImage::Format_RGB32).isNull())
            return {Outcome::NoPicture, {}};
        // A header that announces a photo followed by data no decoder can use is still a file
        // nothing here can read.
        return {Outcome::NoExtractor, {}};
    }
    fGuardar(c, imagen);
    return fOk(c, imagen);
}

// A HEIF photo: its thumbnail item when that covers what is to be made, else its primary image; both
// upright as their transformations say (the EXIF orientation is not theirs to apply again).
cThumbnailGenerator::Output fDeHeif(Contexto& c)
{
    const int lado = std::max(fLargo(c.caja), c.bolCache ? kLadoLarge : 0);
    const lumetra::heif::Picture p = lumetra::heif::decodeThumbnail(c.fd.get(), QSize(lado, lado));
    switch (p.status) {
    case lumetra::heif::Status::Ok:
        break;
    case lumetra::heif::Status::NoDecoder:
        c.bolSinDecodificador = true;
        return {Outcome::NoExtractor, {}};
    case lumetra::heif::Status::NoMemory:
        return {Outcome::NoPicture, {}};
    case lumetra::heif::Status::Refused:
        return {Outcome::NoExtractor, {}};
    }
    fGuardar(c, p.image);
    return fOk(c, p.image);
}

cThumbnailGenerator::Output fDeVideo(Contexto& c)
{
    const int lado = std::max(fLargo(c.caja), c.bolCache ? kLadoLarge : 0);
    const auto f = lumetra::video::grabFrame(c.fd.get(), c.strRuta, QSize(lado, lado), true);
    switch (f.estado) {
    case lumetra::video::FrameStatus::NoDecoder:
        c.bolSinDecodificador = true;
        return {Outcome::NoExtractor, {}};
    case lumetra::video::FrameStatus::NotOpened:
    case lumetra::video::FrameStatus::NoFrame:
        return {Outcome::NoExtractor, {}};
    case lumetra::video::FrameStatus::NoPicture:
        return {Outcome::NoPicture, {}};
    case lumetra::video::FrameStatus::Ok:
        break;
    }
    fGuardar(c, f.imagen);
    return fOk(c, f.imagen);
}

} // namespace

cThumbnailGenerator::Output cThumbnailGenerator::make(const Job& trabajo)
{
    const QString& strFilename = trabajo.Filename;
    // The folder part: up to the last "/"; a file of the root folder is looked for in "/".
    const qsizetype barra = strFilename.lastIndexOf(QLatin1Char('/'));
    if (barra < 0)
        return {Outcome::NoFolder, {}};
    const QString strCarpeta = barra == 0 ? QStringLiteral("/") : strFilename.left(barra);
    const QString strNombre = strFilename.mid(barra + 1);
    const QByteArray carpeta = QFile::encodeName(strCarpeta);
    struct stat st;
    if (::stat(carpeta.constData(), &st) != 0 || !S_ISDIR(st.st_mode)
        || ::access(carpeta.constData(), R_OK | X_OK) != 0)
        return {Outcome::NoFolder, {}};
    // A folder listing leaves out hidden items (a leading "."), so they are never found.
    if (strNombre.isEmpty() || strNombre.startsWith(QLatin1Char('.')))
        return {Outcome::NotListed, {}};
    const QByteArray ruta = QFile::encodeName(strFilename);
    if (::stat(ruta.constData(), &st) != 0)
        return {Outcome::NotListed, {}};
    // Not blocking on a FIFO named like a photo: only a regular file is read, through this descriptor.
    auto abierto = lumetra::fileio::openRegular(ruta.toStdString(), lumetra::fileio::Links::Follow, 0, &st);
    if (!abierto)
        return {abierto.error().errnum == ENOENT ? Outcome::NotListed : Outcome::NoExtractor, {}};

    Contexto c;
    c.fd = std::move(*abierto);
    c.strRuta = QDir::cleanPath(QDir::current().absoluteFilePath(strFilename));
    c.caja = QSize(std::max(1, trabajo.DesiredWidth), std::max(1, trabajo.DesiredHeight));
    c.bolAspecto = (trabajo.Options & kFlagAspecto) != 0;
    c.bolSoloComprobar = trabajo.CheckOnly;
    c.strCache = cache::fCarpetaCache();
    c.bolCache = !c.strRuta.startsWith(c.strCache + QLatin1Char('/'));
    c.clave.uri = cache::fUriDeRuta(c.strRuta);
    c.clave.mtime = st.st_mtim.tv_sec;
    c.clave.size = st.st_size;
    c.strNombre = cache::fNombreEntrada(c.clave.uri);

    if (c.bolCache) {
        Output s = fDeCache(c);
        if (s.resultado == Outcome::Ok)
            return s;
        // A failure entry only ever means "nothing here reads this file", whatever result an earlier
        // run wrote into it.
        if (cache::readEntryText(
                fCarpetaFallos(c) + QLatin1Char('/') + c.strNombre, c.clave, kClaveResultado))
            return {Outcome::NoExtractor, {}};
    }

    Output s = lumetra::fEsVideo(c.strRuta)     ? fDeVideo(c)
        : lumetra::heif::isHeifFile(c.fd.get()) ? fDeHeif(c)
                                                : fDeFoto(c);
    // A picture that could not be made (memory, or no video module in this installation) may well be
    // made next time: only files found unreadable are remembered.
    if (c.bolCache && s.resultado == Outcome::NoExtractor && !c.bolSinDecodificador) {
        QImage marca(1, 1, QImage::Format_ARGB32);
        marca.fill(Qt::transparent);
        const lumetra::Status escrito = cache::writeEntry(fCarpetaFallos(c), c.strNombre, marca, c.clave,
            {{kClaveResultado, QByteArrayLiteral("SinExtractor")}});
        if (!escrito && !c.errorCache)
            c.errorCache = escrito.error();
    }
    s.errorCache = std::move(c.errorCache);
    return s;
}

cThumbnailGenerator::Thumbnail cThumbnailGenerator::fGetThumbnail() const
{
    Output s = make(job());
    Thumbnail t {std::make_unique<pcMemDC>(), s.resultado, false};
    if (s.resultado == Outcome::Ok && !s.imagen.isNull()) {
        t.surface->CreateFromHBitmap(&s.imagen);
        t.ok = true;
    } else {
        t.surface->CreateFromHBitmap(nullptr);
    }
    return t;
}

} // namespace lumetra
