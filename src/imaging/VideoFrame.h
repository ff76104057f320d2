// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One frame of a video, at a tenth of its duration, as FFmpeg's libraries decode it: upright and
// with square pixels, fitted into a box.

#include <QImage>
#include <QSize>
#include <QString>

namespace lumetra::video {

enum class FrameStatus {
    Ok,
    NotOpened, // no demuxer or decoder takes the file: nothing here can read it
    NoFrame, // the file opened but gave no frame: it cannot be read either
    NoPicture, // a frame was decoded but no picture could be made of it (memory)
    NoDecoder // the video module could not be loaded: nothing is known of the file itself
};

struct Frame {
    FrameStatus estado = FrameStatus::NotOpened;
    QImage imagen;
};

// The frame fitted into caja keeping proportions, never enlarged; bolAspecto false stretches it to caja.
// FFmpeg reads through fd (a regular file the caller opened and checked; its offset is moved), never
// opening the path itself: its own open would block on a FIFO. The path only hints at the format.
Frame grabFrame(int fd, const QString& strRuta, QSize caja, bool bolAspecto = true);

} // namespace lumetra::video
