// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of HEIF files (HEIC, HEIF) through libheif, for the thumbnails and the full view: the
// primary image with its transformations (irot, imir, clap) applied by libheif, once, and 8 bits per
// channel whatever the file stores (10-bit images included), with its alpha when it has one. The
// EXIF orientation of such a file is not applied again: the transformations are the picture's own.
// Every decode holds its estimated memory in the decode budget while it runs.

#include <QImage>
#include <QSize>
#include <cstdint>

namespace lumetra::heif {

// Whether the file open at fd begins as a HEIF image file does (an ftyp box naming an image brand).
// Reads its first bytes without moving the descriptor's offset.
bool isHeifFile(int fd);

enum class Status {
    Ok,
    Refused, // libheif cannot read the file (damaged, truncated, a codec it lacks)
    NoMemory, // the picture would not fit the budget, or its memory could not be had
    NoDecoder, // the HEIF module could not be loaded: nothing is known of the file itself
};

struct Picture {
    Status status = Status::Refused;
    QImage image; // RGB888 (RGBX8888 for a thumbnail), or RGBA8888 with alpha; upright
    QSize primary; // the primary image's upright size, when the file could be read that far
    bool fromThumbnail = false;
};

// The primary image, whole.
Picture decodePrimary(int fd);
// The smallest thumbnail item, with the proportions of the primary image, that covers the primary
// image fitted into box (never enlarged); else the primary image itself.
Picture decodeThumbnail(int fd, QSize box);

} // namespace lumetra::heif
