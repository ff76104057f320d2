// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/PhotoDocument.h"

#include "base/FileIo.h"
#include "imaging/HeifImage.h"
#include "imaging/ImageLimits.h"
#include "imaging/JpegHeader.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <string>

namespace lumetra {

namespace {

// Bytes of a decoded picture as the reader counts them against its limit (32-bit pixels).
bool fCabe(QSize s)
{
    return qint64(s.width()) * s.height() * 4 <= qint64(QImageReader::allocationLimit()) * 1024 * 1024
        || QImageReader::allocationLimit() == 0;
}

// A file whose reads fail once its decode is no longer wanted: the decoder gives up at its next read.
class StoppableFile : public QFile {
public:
    const std::atomic<bool>* cancel = nullptr;

protected:
    qint64 readData(char* data, qint64 maxlen) override
    {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return -1;
        return QFile::readData(data, maxlen);
    }
};

// The first bytes of a JPEG hold its EXIF block (at most 64 KiB) and, soon after, its frame header.
constexpr std::size_t kCabecera = std::size_t(160) << 10;

} // namespace

PhotoDecode decodeStandIn(const QString& strPath)
{
    PhotoDecode v;
    auto fd = fileio::openRegular(QFile::encodeName(strPath).toStdString());
    if (!fd)
        return v;
    std::string bytes(kCabecera, '\0');
    auto n = fileio::preadAll(fd->get(), bytes.data(), bytes.size(), 0, {});
    if (!n)
        return v;
    bytes.resize(*n);
    const jpeg::JpegHeader cab = jpeg::parseJpegHeader(bytes);
    if (!cab.isJpeg || !cab.size.isValid() || cab.size.isEmpty() || cab.thumbnail.empty())
        return v;
    QImage mini = QImage::fromData(
        reinterpret_cast<const uchar*>(cab.thumbnail.data()), int(cab.thumbnail.size()), "JPEG");
    if (mini.isNull())
        return v;
    mini = jpeg::fEnderezar(mini, cab.orientation);
    v.natural = jpeg::fTamanoDerecho(cab.size, cab.orientation);
    // A thumbnail of other proportions is the picture with bands around it: the bands go.
    const double dblFoto = double(v.natural.width()) / v.natural.height();
    const double dblMini = double(mini.width()) / mini.height();
    if (dblMini > dblFoto * 1.01) {
        const int w = std::max(1, int(std::lround(mini.height() * dblFoto)));
        mini = mini.copy((mini.width() - w) / 2, 0, w, mini.height());
    } else if (dblMini < dblFoto / 1.01) {
        const int h = std::max(1, int(std::lround(mini.width() / dblFoto)));
        mini = mini.copy(0, (mini.height() - h) / 2, mini.width(), h);
    }
    v.image = mini.convertToFormat(QImage::Format_RGB32);
    v.denominator = 8;
    v.standIn = true;
    return v;
}

PhotoDecode decodeEighth(const QString& strPath, const std::atomic<bool>* cancel)
{
    PhotoDecode v;
    auto fd = fileio::openRegular(QFile::encodeName(strPath).toStdString());
    if (!fd || heif::isHeifFile(fd->get()))
        return v;
    StoppableFile archivo;
    archivo.cancel = cancel;
    if (!archivo.open(fd->get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return v;
    QImageReader lector(&archivo);
    lector.setAutoTransform(true);
    const QSize crudo = lector.size();
    if (lector.format() != "jpeg" || !crudo.isValid() || crudo.isEmpty())
        return v;
    const QSize octavo = jpeg::fTamanoEscalado(crudo, 8);
    if (!fCabe(octavo))
        return v;
    lector.setScaledSize(octavo);
    v.image = lector.read();
    if (v.image.isNull() || (cancel && cancel->load()))
        return PhotoDecode {};
    const bool girada = lector.transformation() & QImageIOHandler::TransformationRotate90;
    v.natural = girada ? crudo.transposed() : crudo;
    v.denominator = 8;
    v.standIn = true;
    return v;
}

PhotoDecode decodePhoto(
    const QString& strPath, int intZoom, QSize frame, bool bolLargest, const std::atomic<bool>* cancel)
{
    PhotoDecode v;
    auto fd = fileio::openRegular(QFile::encodeName(strPath).toStdString());
    if (!fd)
        return v;
    // A HEIF file has no reduced decode: its primary image whole and upright, whatever the zoom.
    if (heif::isHeifFile(fd->get())) {
        heif::Picture p = heif::decodePrimary(fd->get());
        if (p.status == heif::Status::Ok) {
            v.image = std::move(p.image);
            v.natural = v.image.size();
        }
        return v;
    }
    StoppableFile archivo;
    archivo.cancel = cancel;
    if (!archivo.open(fd->get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return v;
    QImageReader lector(&archivo);
    lector.setAutoTransform(true);
    const QSize crudo = lector.size();
    if (!crudo.isValid() || crudo.isEmpty())
        return v;
    const bool girada = lector.transformation() & QImageIOHandler::TransformationRotate90;
    v.natural = girada ? crudo.transposed() : crudo;

    if (lector.format() == "jpeg") {
        QSize minimo;
        if (intZoom == 0)
            minimo = v.natural.scaled(frame.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
        else
            minimo = QSize(int(std::ceil(v.natural.width() * intZoom / 100.0)),
                int(std::ceil(v.natural.height() * intZoom / 100.0)));
        // The scaled size is asked before the orientation is applied.
        const QSize m = girada ? minimo.transposed() : minimo;
        v.largest = 1;
        while (v.largest < 8 && !fCabe(jpeg::fTamanoEscalado(crudo, v.largest)))
            v.largest *= 2;
        int d = bolLargest ? 1 : jpeg::fEscalaDct(crudo, m);
        // A photo too large for the limit at that scale is decoded at the largest scale that fits,
        // and shown enlarged, rather than not at all.
        d = std::max(d, v.largest);
        if (d > 1)
            lector.setScaledSize(jpeg::fTamanoEscalado(crudo, d));
        v.denominator = d;
    }
    v.image = lector.read();
    if (v.image.isNull() || (cancel && cancel->load()))
        return PhotoDecode {};
    if (v.denominator == 1)
        v.natural = v.image.size();
    return v;
}

void PhotoDocument::clear()
{
    m_image = QImage();
    m_shown = QImage();
    m_natural = QSize();
    m_denominator = 1;
    m_placeholder = false;
    m_standIn = false;
    m_upgradeTried = false;
    m_path.clear();
}

void PhotoDocument::setPlaceholder(const QString& strPath, const QImage& placeholder)
{
    clear();
    m_path = strPath;
    m_image = placeholder;
    m_natural = placeholder.size();
    m_placeholder = true;
}

bool PhotoDocument::load(const QString& strPath, int intZoom, QSize frame)
{
    clear();
    m_path = strPath;
    PhotoDecode v = decodePhoto(strPath, intZoom, frame, false);
    ++m_decodes;
    ++m_ownDecodes;
    if (v.image.isNull())
        return false;
    // A first decode at the largest scale allowed leaves nothing to upgrade to.
    m_upgradeTried = v.denominator <= v.largest;
    if (m_upgradeTried)
        ++m_largestDecodes;
    m_image = std::move(v.image);
    m_natural = v.natural;
    m_denominator = v.denominator;
    return true;
}

void PhotoDocument::adopt(const QString& strPath, PhotoDecode v)
{
    clear();
    m_path = strPath;
    if (v.image.isNull())
        return;
    m_standIn = v.standIn;
    if (!m_standIn) {
        ++m_decodes;
        m_upgradeTried = v.denominator <= v.largest;
        if (m_upgradeTried)
            ++m_largestDecodes;
    }
    m_image = std::move(v.image);
    m_shown = std::move(v.shown);
    m_natural = v.natural;
    m_denominator = v.denominator;
}

PhotoDecode PhotoDocument::decode() const
{
    PhotoDecode v;
    if (m_placeholder)
        return v;
    v.image = m_image;
    v.shown = m_shown;
    v.natural = m_natural;
    v.denominator = m_denominator;
    // Adopted again, an upgrade already tried is not tried once more.
    v.largest = m_upgradeTried ? m_denominator : 1;
    v.standIn = m_standIn;
    return v;
}

bool PhotoDocument::upgradeFor(QSize shown)
{
    if (empty() || m_placeholder || m_upgradeTried)
        return false;
    if (shown.width() <= m_image.width() && shown.height() <= m_image.height())
        return false;
    m_upgradeTried = true;
    PhotoDecode v = decodePhoto(m_path, 100, {}, true);
    ++m_decodes;
    ++m_ownDecodes;
    if (v.image.isNull() || (v.denominator >= m_denominator && !m_standIn))
        return false; // nothing larger can be held: the reduced picture stays, scaled up
    ++m_largestDecodes;
    m_image = std::move(v.image);
    m_shown = QImage();
    m_denominator = v.denominator;
    m_standIn = false;
    return true;
}

} // namespace lumetra
