// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Picture and video files for the imaging tests, made in a temporary folder.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace lumetra::test {

// JPEG bytes of a picture at the given quality.
QByteArray fJpeg(const QImage& imagen, int calidad = 90);
// A JPEG whose APP1 EXIF block (little-endian TIFF) holds Orientation in IFD0 and, when given,
// an IFD1 thumbnail.
QByteArray fJpegConExif(const QImage& principal, int intOrientacion, const QByteArray& miniaturaJpeg = {});
// A plain picture of one colour with a marker square of another colour in its top-left corner.
QImage fConMarca(int w, int h, QColor fondo, QColor marca);
bool fEscribirArchivo(const QString& ruta, const QByteArray& bytes);
// Runs ffmpeg quietly with these arguments; false when it is not on PATH or fails.
bool fFfmpeg(const QStringList& argumentos);
bool fHayFfmpeg();
// Mean colour of the picture.
QColor fMedia(const QImage& imagen);
// Colours close enough after JPEG round trips.
bool fParecido(QColor a, QColor b, int tolerancia = 40);

} // namespace lumetra::test

#include <ostream>
// Readable sizes and colours in failure messages.
inline void PrintTo(const QSize& s, std::ostream* os)
{
    *os << s.width() << 'x' << s.height();
}
inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << c.name().toStdString();
}
