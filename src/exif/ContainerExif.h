// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the EXIF block of a photo that is neither JPEG nor TIFF lies: a HEIF file's Exif item (an ISO
// base media file: boxes meta, iinf, iloc, idat), a PNG's eXIf chunk, a WebP's EXIF chunk. Every
// length read from the file is checked against what holds it, so damaged boxes and chunks end the
// search instead of leading it outside the file or round in circles.

#include "exif/ExifSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mdlExif::detail {

enum class Container { None, Heif, Png, WebP };

// The kind of file its first bytes announce. A HEIF file is an ISO base media file whose ftyp names an
// image brand; a video (isom, qt, 3gp brands alone) is not one.
Container fContainerKind(lumetra::ExifSource& src);

// The absolute file offset of the TIFF header of the container's EXIF block; none when it holds none
// (or none that can be reached), which the reader reports as "No EXIF data found".
struct ContainerExif {
    std::optional<uint64_t> tiffOffset;
};
ContainerExif fFindContainerExif(lumetra::ExifSource& src, Container kind);

// One box of an ISO base media file: size(4) type(4), a 64-bit size after them when size is 1, and a
// size of 0 for a box that runs to the end of what holds it. start..end is the whole box, payload
// the offset of its content.
struct IsoBox {
    uint32_t type = 0;
    uint64_t start = 0;
    uint64_t payload = 0;
    uint64_t end = 0;
};
// The box at pos of a run of bytes that ends at limit (bytes: the run itself, from offset 0); none when
// its header or its length does not fit.
std::optional<IsoBox> fBoxAt(std::string_view bytes, uint64_t pos, uint64_t limit);

constexpr uint32_t fFourCc(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8
        | uint32_t(uint8_t(s[3]));
}

} // namespace mdlExif::detail
