// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ExifBuilder: writes TIFF blocks and JPEG files with EXIF data, in either byte order, for tests and
// the demo tree. Standard library only.
//
//   using namespace exifbuild;
//   Tiff t{.intel = false};
//   t.chain = {Ifd{{fAscii(0x010F, "Canon"), fShort(0x0112, {6})}}};
//   t.exif = Ifd{{fAscii(0x9003, "2009:07:15 18:30:00")}};
//   std::string jpeg = fJpeg(fBuildTiff(t).bytes);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exifbuild {

// One 12-byte IFD entry: tag(2) type(2) count(4) value-or-offset(4). The value is `numbers` encoded in
// the TIFF's byte order (2 bytes each for SHORT/SSHORT, 1 for BYTE/SBYTE, else 4; a rational is two
// numbers), or `bytes` as they stand when `numbers` is empty. A value of more than 4 bytes goes to the
// data area after its IFD and the value field gets its offset. `field` forces the value field instead
// (no data is written), to point anywhere or to lie about the value.
struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint64_t> numbers {};
    std::string bytes {};
    std::optional<uint32_t> field {};
};

Entry fAscii(uint16_t tag, std::string_view text, bool nul = true); // count = bytes written
Entry fUndefined(uint16_t tag, std::string_view bytes);
Entry fByte(uint16_t tag, std::string_view bytes, uint16_t type = 1);
Entry fShort(uint16_t tag, std::vector<uint64_t> values, uint16_t type = 3);
Entry fLong(uint16_t tag, std::vector<uint64_t> values, uint16_t type = 4);
Entry fRational(uint16_t tag, std::vector<std::pair<uint32_t, uint32_t>> values, uint16_t type = 5);
Entry fRaw(uint16_t tag, uint16_t type, uint32_t count, uint32_t field);

struct Ifd {
    std::vector<Entry> entries {};
    // The next-IFD offset written; by default the following IFD of the chain, or 0 after the last.
    std::optional<uint32_t> next {};
    // Entry count written instead of entries.size() (entries past the real ones are simply missing).
    std::optional<uint16_t> declaredCount {};
};

struct Tiff {
    bool intel = true;
    std::vector<Ifd> chain {}; // IFD0, IFD1, ...
    // The EXIF sub-IFD; IFD0 gets an 8769 LONG entry pointing to it, in tag order.
    std::optional<Ifd> exif {};
    // A JPEG thumbnail for IFD1 (created when the chain has only IFD0): 0201/0202 added in tag order.
    std::optional<std::string> thumbnail {};
    std::optional<uint32_t> ifd0Offset {}; // written in the header instead of the real offset (8)
};

struct Built {
    std::string bytes; // starts with the 8-byte TIFF header
    std::vector<uint32_t> ifdOffsets; // of the chain's IFDs, from the TIFF header
    uint32_t exifOffset = 0;
    uint32_t thumbnailOffset = 0;
    std::vector<uint16_t> entryCounts; // entries written per chain IFD (8769, 0201, 0202 included)
    // Byte position of chain IFD k's next-IFD field in `bytes`.
    size_t fNextField(size_t k) const { return ifdOffsets[k] + 2 + 12 * size_t(entryCounts[k]); }
};

Built fBuildTiff(const Tiff& tiff);

// Overwrites 2 or 4 bytes at pos in the given byte order.
void fPut16(std::string& s, size_t pos, uint32_t v, bool intel);
void fPut32(std::string& s, size_t pos, uint32_t v, bool intel);

// A JPEG segment: FF marker, big-endian length (payload + 2), payload.
std::string fSegment(uint8_t marker, std::string_view payload);
// APP0 "JFIF" segment; an optional thumbnail is appended to its payload as is.
std::string fJfif(std::string_view thumbnail = {});
// SOI, the `before` segments, APP1 "Exif\0\0" + tiff (omitted when tiff is empty), then `image`: a whole
// JPEG file whose own SOI is dropped, or when empty a minimal stand-in (SOS, two bytes, EOI).
std::string fJpeg(
    std::string_view tiff, const std::vector<std::string>& before = {}, std::string_view image = {});

// A camera photo: IFD0 with Make, Model, Orientation, DateTime 0132; an EXIF sub-IFD with
// DateTimeOriginal 9003; an IFD1 thumbnail when `thumbnail` is set; JFIF first when `jfif`.
struct CameraPhoto {
    bool intel = true;
    std::string make = "Optiva";
    std::string model = "OP D7100";
    uint16_t orientation = 1;
    std::optional<std::string> dateTime = "2009:07:15 18:30:00";
    std::optional<std::string> dateTimeOriginal = "2009:07:15 18:30:00";
    std::optional<std::string> thumbnail {};
    bool jfif = false;
    std::string image {}; // a real JPEG file to carry the EXIF, or empty for the stand-in
};
Tiff fCameraTiff(const CameraPhoto& photo);
std::string fCameraPhoto(const CameraPhoto& photo);

} // namespace exifbuild
