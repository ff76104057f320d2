// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ThumbnailCache.h"

#include "base/FileIo.h"
#include "base/TextCodec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstring>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra::cache {

namespace {

// Characters g_filename_to_uri leaves as they are in a path: RFC 2396's unreserved set
// (alphanumerics and -_.!~*'()) plus the path's own / & = : @ + $ , ; everything else, ";" "[" "]"
// and every byte of a UTF-8 sequence included, becomes %XX in upper case.
bool fLibre(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-':
    case '_':
    case '.':
    case '!':
    case '~':
    case '*':
    case '\'':
    case '(':
    case ')':
    case '/':
    case '&':
    case '=':
    case ':':
    case '@':
    case '+':
    case '$':
    case ',':
        return true;
    default:
        return false;
    }
}

// PNG chunk: length(4, big-endian) type(4) data(length) crc(4, over type and data).
void fAnadirChunk(QByteArray& png, const char* tipo, const QByteArray& datos)
{
    char longitud[4];
    qToBigEndian<quint32>(static_cast<quint32>(datos.size()), longitud);
    png.append(longitud, 4);
    const qsizetype inicio = png.size();
    png.append(tipo, 4);
    png.append(datos);
    char crc[4];
    const auto* tipoYDatos = reinterpret_cast<const Bytef*>(png.constData() + inicio);
    qToBigEndian<quint32>(quint32(::crc32(::crc32(0L, Z_NULL, 0), tipoYDatos, uInt(4 + datos.size()))), crc);
    png.append(crc, 4);
}

// The tEXt chunks placed before the picture data, read without decoding it (keys stored after
// IDAT are left to the decoder).
Textos fTextosIniciales(const QByteArray& png)
{
    Textos textos;
    static const char firma[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 8 || memcmp(png.constData(), firma, 8) != 0)
        return textos;
    qsizetype off = 8;
    while (12 <= png.size() && off <= png.size() - 12) {
        const quint32 n = qFromBigEndian<quint32>(png.constData() + off);
        const QByteArrayView tipo(png.constData() + off + 4, 4);
        if (n > static_cast<quint64>(png.size() - off - 12))
            break;
        if (tipo == "IDAT")
            break;
        if (tipo == "tEXt") {
            const QByteArray datos = png.mid(off + 8, n);
            const qsizetype cero = datos.indexOf('\0');
            if (cero > 0)
                textos.emplace_back(datos.left(cero), datos.mid(cero + 1));
        }
        off += 12 + n;
    }
    return textos;
}

const QByteArray* fFindText(const Textos& textos, const QByteArray& clave)
{
    for (const auto& [k, v] : textos)
        if (k == clave)
            return &v;
    return nullptr;
}

bool fMTimeIgual(const QByteArray& texto, qint64 mtime)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (ok)
        return v == mtime;
    // Some writers store fractional seconds; the whole seconds are what the standard compares.
    const double d = texto.trimmed().toDouble(&ok);
    return ok && static_cast<qint64>(d) == mtime;
}

enum class EntryState { Falta, Obsoleta, Valida };

// Validity from the keys before IDAT when they are there, else from the decoded image.
EntryState fComprobar(const Textos& textos, const EntryKey& clave)
{
    const QByteArray* uri = fFindText(textos, "Thumb::URI");
    const QByteArray* mtime = fFindText(textos, "Thumb::MTime");
    if (!uri || !mtime)
        return EntryState::Falta;
    return (*uri == clave.uri && fMTimeIgual(*mtime, clave.mtime)) ? EntryState::Valida
                                                                   : EntryState::Obsoleta;
}

EntryState fComprobar(const QImage& imagen, const EntryKey& clave)
{
    const QString uri = imagen.text(QStringLiteral("Thumb::URI"));
    const QString mtime = imagen.text(QStringLiteral("Thumb::MTime"));
    if (uri.isEmpty() || mtime.isEmpty())
        return EntryState::Obsoleta;
    return (uri.toUtf8() == clave.uri && fMTimeIgual(mtime.toLatin1(), clave.mtime)) ? EntryState::Valida
                                                                                     : EntryState::Obsoleta;
}

// Never blocks: a FIFO or a device put in the cache folder is refused, not waited on. An entry that
// cannot be read is a missing one, whatever the reason: the callers only ever look for a hit.
std::optional<QByteArray> fLeerBytes(const QString& strRuta)
{
    auto leido = lumetra::fileio::readFile(QFile::encodeName(strRuta).toStdString());
    if (!leido || leido->empty())
        return std::nullopt;
    return QByteArray(leido->data(), qsizetype(leido->size()));
}

// mkdir -p with mode 0700 for every folder it makes.
lumetra::Status fCrearCarpeta(const QString& strCarpeta)
{
    const QByteArray ruta = QFile::encodeName(QDir::cleanPath(strCarpeta));
    struct stat st;
    if (::stat(ruta.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? lumetra::Status {}
                                   : lumetra::SysError {ENOTDIR, "mkdir", ruta.toStdString()};
    for (qsizetype i = 1; i <= ruta.size(); ++i) {
        if (i < ruta.size() && ruta[i] != '/')
            continue;
        const QByteArray parte = ruta.left(i);
        if (::mkdir(parte.constData(), 0700) != 0 && errno != EEXIST)
            return lumetra::lastError("mkdir", parte.toStdString());
    }
    if (::stat(ruta.constData(), &st) != 0)
        return lumetra::lastError("stat", ruta.toStdString());
    return S_ISDIR(st.st_mode) ? lumetra::Status {}
                               : lumetra::SysError {ENOTDIR, "mkdir", ruta.toStdString()};
}

} // namespace

QByteArray fUriDeRuta(const QString& strRutaAbsoluta)
{
    using lumetra::text::kHexDigits;
    const QByteArray bytes = QFile::encodeName(strRutaAbsoluta);
    QByteArray uri("file://");
    uri.reserve(uri.size() + bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (fLibre(c)) {
            uri.append(ch);
        } else {
            uri.append('%');
            uri.append(kHexDigits[c >> 4]);
            uri.append(kHexDigits[c & 0xF]);
        }
    }
    return uri;
}

QString fNombreEntrada(const QByteArray& uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

QString fCarpetaCache()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/thumbnails"));
}

QImage readEntry(const QString& strRuta, const EntryKey& clave)
{
    const std::optional<QByteArray> leidos = fLeerBytes(strRuta);
    if (!leidos)
        return {};
    const QByteArray& bytes = *leidos;
    const EntryState previo = fComprobar(fTextosIniciales(bytes), clave);
    if (previo == EntryState::Obsoleta)
        return {};
    QImage imagen;
    if (!imagen.loadFromData(bytes, "PNG"))
        return {};
    if (previo == EntryState::Falta && fComprobar(imagen, clave) != EntryState::Valida)
        return {};
    return imagen;
}

std::optional<QSize> validEntrySize(const QString& strRuta, const EntryKey& clave)
{
    const std::optional<QByteArray> leidos = fLeerBytes(strRuta);
    if (!leidos)
        return std::nullopt;
    const QByteArray& bytes = *leidos;
    // IHDR comes first: length(4) "IHDR" width(4) height(4), big-endian, after the signature.
    const EntryState estado = fComprobar(fTextosIniciales(bytes), clave);
    if (estado == EntryState::Valida && bytes.size() >= 24
        && QByteArrayView(bytes.constData() + 12, 4) == "IHDR") {
        const quint32 w = qFromBigEndian<quint32>(bytes.constData() + 16);
        const quint32 h = qFromBigEndian<quint32>(bytes.constData() + 20);
        if (w > 0 && h > 0 && w <= 0x7fffffff && h <= 0x7fffffff)
            return QSize(int(w), int(h));
        return std::nullopt;
    }
    if (estado == EntryState::Obsoleta)
        return std::nullopt;
    QImage imagen;
    if (!imagen.loadFromData(bytes, "PNG") || fComprobar(imagen, clave) != EntryState::Valida)
        return std::nullopt;
    return imagen.size();
}

std::optional<QByteArray> readEntryText(
    const QString& strRuta, const EntryKey& clave, const QByteArray& clavetexto)
{
    const std::optional<QByteArray> leidos = fLeerBytes(strRuta);
    if (!leidos)
        return std::nullopt;
    const Textos textos = fTextosIniciales(*leidos);
    if (fComprobar(textos, clave) != EntryState::Valida)
        return std::nullopt;
    const QByteArray* v = fFindText(textos, clavetexto);
    return v ? *v : QByteArray();
}

QByteArray fPngConTextos(const QImage& imagen, const Textos& textos)
{
    if (imagen.isNull())
        return {};
    const bool alfa = imagen.hasAlphaChannel();
    const QImage img = imagen.convertToFormat(alfa ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int w = img.width();
    const int h = img.height();
    const qsizetype fila = qsizetype(w) * (alfa ? 4 : 3);
    // Every row filtered "Up" (type 2): nearly as small as adaptive filtering on photos, and far
    // cheaper to undo than Paeth when the file manager or the grid reads the entry back.
    QByteArray crudo;
    crudo.resize((fila + 1) * h);
    char* out = crudo.data();
    for (int y = 0; y < h; ++y) {
        const auto* actual = reinterpret_cast<const unsigned char*>(img.constScanLine(y));
        const auto* previa
            = y > 0 ? reinterpret_cast<const unsigned char*>(img.constScanLine(y - 1)) : nullptr;
        *out++ = 2;
        for (qsizetype i = 0; i < fila; ++i)
            *out++ = static_cast<char>(previa ? actual[i] - previa[i] : actual[i]);
    }
    // Run-length matching only (distance 1): on filtered rows it finds what level 1 finds in the
    // flat parts, and on the grain of a photo it is faster than level 1 and a tenth smaller.
    QByteArray zlib;
    z_stream z {};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return {};
    zlib.resize(qsizetype(deflateBound(&z, uLong(crudo.size()))));
    z.next_in = reinterpret_cast<Bytef*>(crudo.data());
    z.avail_in = uInt(crudo.size());
    z.next_out = reinterpret_cast<Bytef*>(zlib.data());
    z.avail_out = uInt(zlib.size());
    const int fin = deflate(&z, Z_FINISH);
    const uLong escritos = z.total_out;
    deflateEnd(&z);
    if (fin != Z_STREAM_END)
        return {};
    zlib.resize(qsizetype(escritos));

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // IHDR: width(4) height(4) bit depth(1) colour type(1: 2 RGB, 6 RGBA) compression(1) filter(1)
    // interlace(1)
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(quint32(w), ihdr.data());
    qToBigEndian<quint32>(quint32(h), ihdr.data() + 4);
    ihdr[8] = 8;
    ihdr[9] = alfa ? 6 : 2;
    fAnadirChunk(png, "IHDR", ihdr);
    for (const auto& [clave, valor] : textos) {
        QByteArray datos = clave;
        datos.append('\0');
        datos.append(valor);
        fAnadirChunk(png, "tEXt", datos);
    }
    fAnadirChunk(png, "IDAT", zlib);
    fAnadirChunk(png, "IEND", {});
    return png;
}

lumetra::Status writeEntry(const QString& strCarpeta, const QString& strNombre, const QImage& imagen,
    const EntryKey& clave, const Textos& extra)
{
    Textos textos {{"Thumb::URI", clave.uri}, {"Thumb::MTime", QByteArray::number(clave.mtime)}};
    if (clave.size >= 0)
        textos.emplace_back("Thumb::Size", QByteArray::number(clave.size));
    textos.emplace_back("Software", QByteArrayLiteral("Lumetra " LUMETRA_VERSION));
    textos.insert(textos.end(), extra.begin(), extra.end());
    const std::string carpeta = QFile::encodeName(strCarpeta).toStdString();
    const QByteArray png = fPngConTextos(imagen, textos);
    if (png.isEmpty())
        return lumetra::SysError {ENOMEM, "encode", carpeta};
    if (auto creada = fCrearCarpeta(strCarpeta); !creada)
        return creada;
    // Readers see the old entry or the whole new one: a temporary file, every write checked, renamed
    // over the entry. No fsync: a cache entry lost in a crash is only made again, and a sync per
    // thumbnail was most of the time of writing one.
    lumetra::fileio::ReplaceOptions opciones;
    opciones.mode = 0600;
    opciones.keepMode = false;
    opciones.durability = lumetra::fileio::Durability::NoSync;
    return lumetra::fileio::replaceAtomically(carpeta + '/' + QFile::encodeName(strNombre).toStdString(),
        std::string_view(png.constData(), size_t(png.size())), opciones);
}

} // namespace lumetra::cache
