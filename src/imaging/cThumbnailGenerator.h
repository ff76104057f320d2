// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// cThumbnailGenerator: the thumbnail of a photo or video at a requested size, as the desktop's file
// manager would show it: from the freedesktop.org thumbnail cache, else made here (EXIF thumbnail,
// scaled JPEG decode, a video frame) and written back to the cache.
//
// fGetThumbnail and make show nothing: each returns its outcome, and the window tells the user of
// those that isReported names. make is the thread-safe part (QImage only), so a page of thumbnails
// can be made in parallel and its messages shown afterwards, in page order.

#include "imaging/pcMemDC.h"

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

#include "base/SysError.h"

namespace lumetra {

class cThumbnailGenerator {
public:
    enum class Outcome {
        Ok,
        NoFolder, // no folder part, or the folder cannot be read: reported
        NotListed, // not among the folder's items (missing, hidden, name case differs): not reported
        NoExtractor, // nothing here can read the file (unknown, corrupt, no decodable frame): not reported
        NoPicture // the file was read but no picture could be made of it (memory): reported
    };
    // Whether the user is told of an outcome ("Error al generar el Thumbnail: " and the file).
    static bool isReported(Outcome resultado)
    {
        return resultado == Outcome::NoFolder || resultado == Outcome::NoPicture;
    }
    struct Job {
        QString Filename;
        int DesiredWidth = 100;
        int DesiredHeight = 100;
        quint32 Options = 288;
        // Only that a thumbnail is there: a valid cached one is taken as it is, unread, and the
        // output carries no picture.
        bool CheckOnly = false;
    };
    struct Output {
        Output() = default;
        Output(Outcome r, QImage i)
            : resultado(r)
            , imagen(std::move(i))
        {
        }
        Outcome resultado = Outcome::NoExtractor;
        QImage imagen;
        // Why the thumbnail (or the record of a failure) could not be stored in the cache, when that
        // happened; the picture itself may still have been made.
        std::optional<lumetra::SysError> errorCache;
    };

    quint32 Options = 288;
    int DesiredWidth = 100;
    int DesiredHeight = 100;
    QString Filename;

    struct Thumbnail {
        std::unique_ptr<pcMemDC> surface; // always one, empty unless ok
        Outcome resultado = Outcome::NoExtractor;
        bool ok = false; // the surface holds the thumbnail of Filename
    };
    Thumbnail fGetThumbnail() const;

    Job job() const { return {Filename, DesiredWidth, DesiredHeight, Options}; }
    // Thread-safe: may run on any thread.
    static Output make(const Job& trabajo);
};

} // namespace lumetra
