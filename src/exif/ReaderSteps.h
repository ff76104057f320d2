// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal steps of the reader shared by its source files: they work on an ExifSource so that a file
// and a buffer in memory take the same road.

#include "exif/ExifSource.h"
#include "exif/mdlExif.h"

namespace mdlExif {
using lumetra::ExifSource;
}

namespace mdlExif::detail {

// The header steps; header keeps what they found, also when they fail.
lumetra::Result<void, ExifFailure> fReadHeader(ExifSource& src, ExifHeader& header);
bool fWalkIfds(ExifSource& src, const ExifHeader& header, std::vector<ExifEntry>& entries);
ExifDates fReadDates(ExifSource& src);
std::string_view fTagNameOf(uint16_t tag); // empty when the table lacks it

inline uint32_t fGet16(const unsigned char* p, bool intel)
{
    return intel ? uint32_t(p[0]) | uint32_t(p[1]) << 8 : uint32_t(p[0]) << 8 | uint32_t(p[1]);
}

inline uint32_t fGet32(const unsigned char* p, bool intel)
{
    return intel ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                 : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace mdlExif::detail
