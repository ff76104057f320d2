// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImagingFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

namespace lumetra::test {

// Makes pictures in memory, encodes them as JPEG with or without a hand-built EXIF block, and
// measures the colours a decode gives back. fJpegConExif takes a thumbnail that is already
// encoded, encodes the main picture through fJpeg and splices the block into the result. On the
// checking side, fMedia reduces a picture to one colour and fParecido compares it within a
// tolerance.
QByteArray fJpeg(const QImage& imagen, int calidad)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "JPEG", calidad);
    return bytes;
}

namespace {
void fU16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void fU32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
// IFD entry: tag(2) type(2) count(4) value(4)
void fEntrada(QByteArray& b, quint16 tag, quint16 tipo, quint32 valor)
{
    fU16(b, tag);
    fU16(b, tipo);
    fU32(b, 1);
    // Type 3 is a 16-bit SHORT. It fills the first half of the four-byte value field and zeros pad
    // the rest, so orientation 6 is stored as 06 00 00 00.
    if (tipo == 3) {
        fU16(b, static_cast<quint16>(valor));
        fU16(b, 0);
    } else {
        fU32(b, valor);
    }
}
} // namespace

QByteArray fJpegConExif(const QImage& principal, int intOrientacion, const QByteArray& miniaturaJpeg)
{
    const bool conMini = !miniaturaJpeg.isEmpty();
    // TIFF header(8), IFD0 (2 + 12 + 4) at 8, IFD1 (2 + 24 + 4) at 26, thumbnail at 56.
    QByteArray tiff("II*\0", 4);
    fU32(tiff, 8);
    fU16(tiff, 1);
    fEntrada(tiff, 0x0112, 3, static_cast<quint32>(intOrientacion));
    // Offset of the next IFD, counted from the start of the TIFF header: 8 + 2 + 12 + 4 = 26. Zero
    // ends the chain.
    fU32(tiff, conMini ? 26 : 0);
    if (conMini) {
        fU16(tiff, 2);
        fEntrada(tiff, 0x0201, 4, 56);
        fEntrada(tiff, 0x0202, 4, static_cast<quint32>(miniaturaJpeg.size()));
        fU32(tiff, 0);
        tiff.append(miniaturaJpeg);
    }
    QByteArray app1("\xFF\xE1", 2);
    // The length counts its own two bytes and the six of the Exif signature, but not the marker:
    // without a thumbnail, 2 + 6 + 26 = 34. JPEG wants it high byte first, unlike the
    // little-endian TIFF inside.
    const quint16 longitud = static_cast<quint16>(2 + 6 + tiff.size());
    app1.append(static_cast<char>(longitud >> 8));
    app1.append(static_cast<char>(longitud & 0xFF));
    app1.append("Exif\0\0", 6);
    app1.append(tiff);
    QByteArray jpeg = fJpeg(principal);
    // Offset 2 is just after the start-of-image marker, ahead of the segments Qt wrote.
    jpeg.insert(2, app1);
    return jpeg;
}

QImage fConMarca(int w, int h, QColor fondo, QColor marca)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fondo);
    QPainter p(&img);
    p.fillRect(0, 0, std::max(1, w / 4), std::max(1, h / 4), marca);
    return img;
}

bool fEscribirArchivo(const QString& ruta, const QByteArray& bytes)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool fHayFfmpeg()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

bool fFfmpeg(const QStringList& argumentos)
{
    if (!fHayFfmpeg())
        return false;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList {"-nostdin", "-v", "error", "-y"} + argumentos);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QColor fMedia(const QImage& imagen)
{
    const QImage img = imagen.convertToFormat(QImage::Format_RGB32);
    qint64 r = 0, g = 0, b = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    // At least 1, so an empty picture gives black instead of a division by zero.
    const qint64 n = std::max<qint64>(1, qint64(img.width()) * img.height());
    return QColor(int(r / n), int(g / n), int(b / n));
}

bool fParecido(QColor a, QColor b, int tolerancia)
{
    return std::abs(a.red() - b.red()) <= tolerancia && std::abs(a.green() - b.green()) <= tolerancia
        && std::abs(a.blue() - b.blue()) <= tolerancia;
}

} // namespace lumetra::test
