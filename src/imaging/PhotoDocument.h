// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The full view's picture of the current row, with no widget in it: the file decoded upright once per
// row (at the smallest DCT scale that still covers the display while that is enough), a placeholder in
// its place when there is no picture, and the rule that decodes it again, once, at the largest scale
// the image-size limit allows when the display needs more pixels than it holds.

#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>

namespace lumetra {

// One decode of a picture file: the picture, its full upright size and the DCT scale used.
struct PhotoDecode {
    QImage image;
    QSize natural;
    int denominator = 1; // 1 full size, 2, 4 or 8
    int largest = 1; // the smallest denominator the image-size limit allows for this file
    bool standIn = false; // the file's embedded thumbnail, shown until the decode is there
    QImage shown; // the picture already reduced to the size it is displayed at, when made

    bool complete() const { return denominator == 1 && !image.isNull() && !standIn; }
};

// Decodes a picture file upright (EXIF orientation applied), reading it through a descriptor opened
// without blocking and checked to be a regular file. A JPEG is decoded at the smallest DCT scale (1/8,
// 1/4, 1/2, else full) that still covers its display at intZoom percent (0: fitted to a frame of
// `frame` pixels); bolLargest asks for the largest scale instead. Either way the scale never makes a
// picture above the image-size limit. A null image on any failure.
// cancel, when given, stops the decode as soon as it is set (a null image).
PhotoDecode decodePhoto(const QString& strPath, int intZoom, QSize frame, bool bolLargest,
    const std::atomic<bool>* cancel = nullptr);

// What can stand in for a JPEG's picture at once, while it decodes: its EXIF thumbnail, upright and
// cut to the picture's proportions, with the picture's full upright size as its natural size. A null
// image when the file has no usable thumbnail.
PhotoDecode decodeStandIn(const QString& strPath);

// The other stand-in, for a JPEG without a usable thumbnail: the picture decoded upright at 1/8 of its
// size (the decoder's cheapest scale), within the image-size limit. A null image for any other file,
// on any failure, or as soon as cancel is set.
PhotoDecode decodeEighth(const QString& strPath, const std::atomic<bool>* cancel = nullptr);

class PhotoDocument {
public:
    bool empty() const { return m_image.isNull(); }
    const QImage& image() const { return m_image; }
    // The picture reduced to its display size ahead of time; null when not made.
    const QImage& shown() const { return m_shown; }
    QSize naturalSize() const { return m_natural; }
    bool isPlaceholder() const { return m_placeholder; }
    bool isComplete() const { return m_denominator == 1 && !m_standIn; }
    bool isStandIn() const { return m_standIn; }
    const QString& path() const { return m_path; }
    int decodes() const { return m_decodes; }
    // Decodes at the largest scale allowed (full size unless the picture passes the limit).
    int largestDecodes() const { return m_largestDecodes; }
    // Decodes made by load() or upgradeFor(), on the caller's thread (not adopted).
    int ownDecodes() const { return m_ownDecodes; }

    // Forgets the picture (before every change of row); the counters stay.
    void clear();
    // Shows the placeholder picture for path, at its natural size.
    void setPlaceholder(const QString& strPath, const QImage& placeholder);
    // Decodes path for a display at intZoom in a frame of `frame` pixels; false (and empty) when the
    // file gives no picture.
    bool load(const QString& strPath, int intZoom, QSize frame);
    // Takes a decode made elsewhere (ahead of need, or a stand-in) as path's picture.
    void adopt(const QString& strPath, PhotoDecode decode);
    // The picture as a decode, to keep elsewhere.
    PhotoDecode decode() const;
    // When the picture is shown at `shown` pixels and holds fewer, decodes it once more at the largest
    // scale allowed; never a second time for the same row. True when the picture changed.
    bool upgradeFor(QSize shown);

private:
    QImage m_image;
    QImage m_shown;
    QSize m_natural;
    int m_denominator = 1;
    bool m_placeholder = false;
    bool m_standIn = false;
    bool m_upgradeTried = false;
    QString m_path;
    int m_decodes = 0;
    int m_largestDecodes = 0;
    int m_ownDecodes = 0;
};

} // namespace lumetra
