// libFuzzer target: the reader, its report and the thumbnailer's look-ups on arbitrary bytes.
#include "mdlExif.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<mdlExif::ExifEntry> entries;
    mdlExif::ExifHeader header;
    bool bolComplete = false;
    const std::string strStatus = mdlExif::fGetExifFromBytes(bytes, entries, header, &bolComplete);
    (void)mdlExif::fExifReport(entries);
    (void)mdlExif::fExifJson("fuzz", strStatus, header, bolComplete, entries);
    (void)mdlExif::fThumbnailJpeg(bytes);
    (void)mdlExif::fOrientation(bytes);
    return 0;
}
