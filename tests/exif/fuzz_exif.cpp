// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the reader (JPEG segments, TIFF, and the boxes and chunks of HEIF, PNG and WebP
// files), its report and the thumbnailer's look-ups on arbitrary bytes; the dates-only read must give
// what the full read gives. The seeds hold well-formed and damaged files of every kind.
#include "exif/mdlExif.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const mdlExif::ExifResult read = mdlExif::fGetExifFromBytes(bytes);
    const std::vector<mdlExif::ExifEntry> entries = read ? read->entries : std::vector<mdlExif::ExifEntry> {};
    (void)mdlExif::fExifReport(read);
    (void)mdlExif::fExifJson("fuzz", read);
    (void)mdlExif::fThumbnailJpeg(bytes);
    (void)mdlExif::fOrientation(bytes);

    const mdlExif::ExifDates dates = mdlExif::fExifDatesFromBytes(bytes);
    const auto fDate = [&](std::string_view code) -> std::optional<lumetra::WallClock> {
        const auto v = mdlExif::fExifValue(entries, code, true);
        if (!v)
            return std::nullopt;
        const auto* d = std::get_if<lumetra::WallClock>(&*v);
        if (!d)
            std::abort(); // an interpreted date tag is a date or nothing
        return *d;
    };
    if (dates.hasTags != !entries.empty() || dates.DateTime != fDate("0132")
        || dates.DateTimeOriginal != fDate("9003"))
        std::abort();
    return 0;
}
