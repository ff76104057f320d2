// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// cThumbnailGenerator: the thumbnail of a photo or video at a requested size, as the desktop's file
// manager would show it: from the freedesktop.org thumbnail cache, else made here (EXIF thumbnail,
// scaled JPEG decode, a video frame) and written back to the cache.
//
// fGetThumbnail is the GUI-thread call with its messages; make is the thread-safe worker part
// (QImage only, no messages), so a page of thumbnails can be made in parallel and its messages
// shown afterwards, in page order, with report.

#include "imaging/pcMemDC.h"

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

#include "base/SysError.h"

namespace lumetra {
class Platform;

class cThumbnailGenerator {
public:
    enum class Outcome {
        Ok,
        NoFolder, // no folder part, or the folder cannot be read: message
        NotListed, // not among the folder's items (missing, hidden, name case differs): no message
        NoExtractor, // nothing here can read the file (unknown, corrupt, no decodable frame): no message
        NoPicture // the file was read but no picture could be made of it (memory): message
    };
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

    explicit cThumbnailGenerator(lumetra::Platform& platform);

    quint32 Options = 288;
    int DesiredWidth = 100;
    int DesiredHeight = 100;
    QString Filename;

    // Always a surface; ok only when it holds the thumbnail of Filename.
    std::unique_ptr<pcMemDC> fGetThumbnail(bool& ok);

    Job job() const { return {Filename, DesiredWidth, DesiredHeight, Options}; }
    // Thread-safe: may run on any thread, shows nothing.
    static Output make(const Job& trabajo);
    // GUI thread: the message a result carries, if any ("Error al generar el Thumbnail: " + path).
    void report(const Job& trabajo, Outcome resultado);

private:
    lumetra::Platform& m_platform;
};

} // namespace lumetra
