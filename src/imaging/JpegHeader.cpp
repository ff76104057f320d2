// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/JpegHeader.h"

#include "exif/mdlExif.h"

#include <QTransform>

#include <algorithm>

namespace lumetra::jpeg {

namespace {
// Reads a JPEG's size, orientation, thumbnail and coefficient count from its leading bytes without
// decoding pixels, and works out reduced sizes and turns. The parser takes the EXIF parts first,
// then walks the segments to the first frame header, whose component table gives the coefficient
// count. The scale helpers compare sizes as given, so a size wanted upright must be transposed
// beforehand for orientations 5 to 8.
unsigned fU16(std::string_view b, size_t off)
{
    return (static_cast<unsigned char>(b[off]) << 8) | static_cast<unsigned char>(b[off + 1]);
}
// Component specs follow the frame's size: id(1) sampling(1: H << 4 | V) table(1). A component of
// sampling H x V in a frame of maximum Hmax x Vmax covers ceil(w * H / Hmax) x ceil(h * V / Vmax) pixels,
// padded to whole 8 x 8 blocks.
qint64 fCoeficientes(std::string_view b, size_t off, int w, int h, int n)
{
    // Marker 2, length 2, precision 1, height 2, width 2 and count 1 make the 10 bytes before the
    // table.
    const size_t specs = off + 10;
    if (n <= 0 || n > 4 || specs + size_t(3 * n) > b.size())
        return 0;
    int hmax = 1, vmax = 1;
    for (int i = 0; i < n; ++i) {
        const unsigned char m = static_cast<unsigned char>(b[specs + 3 * i + 1]);
        hmax = std::max(hmax, int(m >> 4));
        vmax = std::max(vmax, int(m & 0x0F));
    }
    qint64 total = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char m = static_cast<unsigned char>(b[specs + 3 * i + 1]);
        const qint64 cw = (qint64(w) * std::max(1, m >> 4) + hmax - 1) / hmax;
        const qint64 ch = (qint64(h) * std::max(1, m & 0x0F) + vmax - 1) / vmax;
        // A 100 x 100 picture sampled 2x2, 1x1, 1x1 gives 104 * 104 + 2 * (56 * 56) = 17088.
        total += (cw + 7) / 8 * 8 * ((ch + 7) / 8 * 8);
    }
    return total;
}

} // namespace

JpegHeader parseJpegHeader(std::string_view bytes)
{
    JpegHeader c;
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF
        || static_cast<unsigned char>(bytes[1]) != 0xD8)
        return c;
    c.isJpeg = true;
    if (const auto o = mdlExif::fOrientation(bytes))
        c.orientation = *o;
    if (const auto m = mdlExif::fThumbnailJpeg(bytes))
        c.thumbnail = *m;
    // Segments: FF marker, then a big-endian length that counts itself; SOFn carries
    // precision(1) height(2) width(2) components(1). Fill bytes (FF FF...) may precede a marker.
    size_t off = 2;
    while (true) {
        // Also catches a segment length that jumped past the bytes given.
        if (off + 4 > bytes.size()) {
            c.truncated = true;
            return c;
        }
        if (static_cast<unsigned char>(bytes[off]) != 0xFF)
            return c;
        const unsigned char marca = static_cast<unsigned char>(bytes[off + 1]);
        if (marca == 0xFF) {
            // Moves one byte only, since the second FF may itself begin the marker.
            ++off;
            continue;
        }
        // These markers stand alone: reading a length after them would misplace the walk.
        if (marca == 0xD8 || (marca >= 0xD0 && marca <= 0xD7) || marca == 0x01) {
            off += 2;
            continue;
        }
        if (marca == 0xD9 || marca == 0xDA)
            return c; // end of image or start of scan before any frame header
        const unsigned longitud = fU16(bytes, off + 2);
        if (longitud < 2)
            return c;
        // C4, C8 and CC lie in the SOF range but are not frame headers.
        const bool sof = marca >= 0xC0 && marca <= 0xCF && marca != 0xC4 && marca != 0xC8 && marca != 0xCC;
        if (sof) {
            if (off + 10 > bytes.size()) {
                c.truncated = true;
                return c;
            }
            c.progressive = (marca & 0x03) == 0x02;
            c.components = static_cast<unsigned char>(bytes[off + 9]);
            const int h = static_cast<int>(fU16(bytes, off + 5));
            const int w = static_cast<int>(fU16(bytes, off + 7));
            // A zero side leaves the size invalid, though the other frame fields are still filled.
            if (w > 0 && h > 0)
                c.size = QSize(w, h);
            c.coefficients = fCoeficientes(bytes, off, w, h, c.components);
            return c;
        }
        off += 2 + longitud;
    }
}

QSize fTamanoEscalado(QSize guardado, int d)
{
    return QSize((guardado.width() + d - 1) / d, (guardado.height() + d - 1) / d);
}

int fEscalaDct(QSize guardado, QSize wanted)
{
    // Tried from the smallest picture up: 4000 x 3000 for a wanted 900 x 600 fails at 8 (500 x
    // 375) and returns 4 (1000 x 750).
    for (int d : {8, 4, 2}) {
        const QSize s = fTamanoEscalado(guardado, d);
        if (s.width() >= wanted.width() && s.height() >= wanted.height())
            return d;
    }
    return 1;
}

QImage fEnderezar(const QImage& imagen, int intOrientacion)
{
    switch (intOrientacion) {
    case 2:
        return imagen.mirrored(true, false);
    case 3:
        return imagen.mirrored(true, true);
    case 4:
        return imagen.mirrored(false, true);
    case 5:
        // The turn must come before the mirror: swapped, the result would be the transverse of
        // case 7.
        return imagen.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return imagen.transformed(QTransform().rotate(90));
    case 7:
        return imagen.transformed(QTransform().rotate(-90)).mirrored(true, false);
    case 8:
        return imagen.transformed(QTransform().rotate(-90));
    default:
        return imagen;
    }
}

QSize fTamanoDerecho(QSize tamano, int intOrientacion)
{
    // Orientations 5 to 8 include a quarter turn, which swaps the sides.
    return intOrientacion >= 5 && intOrientacion <= 8 ? tamano.transposed() : tamano;
}

} // namespace lumetra::jpeg
