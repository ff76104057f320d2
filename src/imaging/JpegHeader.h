// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the thumbnailer needs from the first bytes of a JPEG file: the picture's stored size (its
// frame header), the EXIF orientation and the embedded IFD1 thumbnail.

#include <QImage>
#include <QSize>
#include <string_view>

namespace lumetra::jpeg {

struct JpegHeader {
    bool isJpeg = false; // starts with SOI
    QSize size; // stored width x height; invalid when no frame header lies in the bytes
    int orientation = 1; // EXIF 1..8
    std::string_view thumbnail; // the IFD1 JPEG, a view into the bytes; empty when absent
    bool truncated = false; // the segment walk ran past the bytes given before reaching a frame header
    bool progressive = false; // SOF2, SOF6, SOF10, SOF14
    int components = 3;
    // DCT coefficients of the whole picture, every component at its own sampling, blocks of 8 x 8
    // (what a progressive decode keeps in memory, 2 bytes each); 0 when unknown.
    qint64 coefficients = 0;
};

JpegHeader parseJpegHeader(std::string_view bytes);

// The picture turned upright as EXIF orientation 1..8 says (2 mirror, 3 half turn, 4 flip,
// 5 transpose, 6 quarter turn clockwise, 7 transverse, 8 quarter turn anticlockwise).
QImage fEnderezar(const QImage& imagen, int intOrientacion);
// Stored size as it shows once upright.
QSize fTamanoDerecho(QSize tamano, int intOrientacion);

// libjpeg decodes at 1/1, 1/2, 1/4 or 1/8 of the stored size, rounding up: the size at scale 1/d,
// and the smallest such scale (the largest d) whose picture is still at least wanted.
QSize fTamanoEscalado(QSize guardado, int d);
int fEscalaDct(QSize guardado, QSize wanted);

} // namespace lumetra::jpeg
