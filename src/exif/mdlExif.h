// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// mdlExif: reads the EXIF block of JPEG, TIFF, HEIF, PNG and WebP files into a list of named tags with
// readable values. Standard library only. Every read is bounds-checked against the bytes in memory.

#include "base/Result.h"
#include "base/WallClock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mdlExif {

struct ExifRational {
    int64_t num = 0;
    int64_t den = 0;
    bool operator==(const ExifRational&) const = default;
};

// How a text value was made: the raw bytes as characters (ASCII/UNDEFINED), or the upper-case
// hexadecimal digits of the bytes (BYTE, SHORT, LONG stored outside the entry...).
struct ExifText {
    std::string bytes;
    bool hex = false;
    bool operator==(const ExifText&) const = default;
};

// Empty, a decoded number, a text, a rational, or (interpreted dates only) a date-time.
using ExifValue = std::variant<std::monostate, int64_t, ExifText, ExifRational, lumetra::WallClock>;

inline bool fVacio(const ExifValue& v)
{
    return std::holds_alternative<std::monostate>(v);
}

struct ExifEntry {
    std::string Code; // "010F": four upper-case hex digits
    std::string Name; // table name, or Code
    uint32_t Type = 0;
    uint32_t Count = 0;
    ExifValue Value;
    ExifValue Interpreted; // a text in ExifText, or a date tag's WallClock
    std::optional<int64_t> Offset;
};

struct ExifHeader {
    int64_t TiffOffset = -1;
    int64_t Ifd0Offset = -1;
    int64_t App1Position = -1;
    bool IntelOrder = false;
};

// Why a read gave no entries. fStatusText gives the status text that the report of a file and its
// JSON object show.
enum class ExifFailure { NoPath, NoFile, Unreadable, Unrecognised, NotJpeg, NoExif, App1NotExif, NotTiff };
std::string_view fStatusText(ExifFailure failure);

struct ExifError {
    ExifFailure failure = ExifFailure::Unrecognised;
    // NoFile and Unreadable: the system's error number (ENOENT, EISDIR, EACCES, EIO...), or 0 for a
    // file that only ended before the size it was opened with; 0 for the other failures.
    int errnum = 0;
    ExifHeader header; // what the header steps had found when they stopped
};

struct ExifRead {
    std::vector<ExifEntry> entries;
    ExifHeader header;
    bool bolWalkComplete = false; // the IFD walk reached the end of its chain
};
using ExifResult = lumetra::Result<ExifRead, ExifError>;

// The core read: the entries and the header, or why there are none.
ExifResult fGetExif(const std::string& strPath);
// Same, on bytes already in memory (the fuzzer and the thumbnailer).
ExifResult fGetExifFromBytes(std::string_view bytes);
// "" for a read, else the status text of its failure.
std::string_view fStatusText(const ExifResult& read);
// The entries of the file, empty when it yielded none (whatever the reason).
std::vector<ExifEntry> fLoadExif(const std::string& strPath);
// What the date analysis asks of a file, read without decoding the other values (a maker note is not
// even read): whether fLoadExif would find any tag, and the interpreted values fExifValue would give
// for "0132" and "9003", which are dates whenever they are set.
struct ExifDates {
    bool hasTags = false;
    std::optional<lumetra::WallClock> DateTime; // 0132
    std::optional<lumetra::WallClock> DateTimeOriginal; // 9003
    bool operator==(const ExifDates&) const = default;
};
ExifDates fLoadExifDates(const std::string& strPath);
// The same on an open regular file of the given size (the caller has it open already); the
// descriptor is neither moved nor closed.
ExifDates fLoadExifDates(int fd, uint64_t size);
ExifDates fExifDatesFromBytes(std::string_view bytes);
// Value (or Interpreted) of the first entry with that code; nullopt when absent or empty.
std::optional<ExifValue> fExifValue(
    const std::vector<ExifEntry>& entries, std::string_view code, bool interpreted);
// The report the EXIF window shows ("\r\n" after every line), or "(No se ha encontrado información)".
std::string fExifReport(const std::string& strPath);
std::string fExifReport(const std::vector<ExifEntry>& entries);
std::string fExifReport(const ExifResult& read);

// The value text a report line shows for one value: display text trimmed of spaces, then without NULs.
std::string fValueText(const ExifValue& value);

std::string fTagName(std::string_view code);

// Status texts of the failures (fStatusText).
inline constexpr std::string_view kNoPath = "No file path provided";
inline constexpr std::string_view kNoFile = "File does not exist";
inline constexpr std::string_view kUnreadable = "File cannot be read";
inline constexpr std::string_view kUnrecognised = "Unrecognised image format";
inline constexpr std::string_view kNotJpeg = "File is not JPEG format";
inline constexpr std::string_view kNoExif = "No EXIF data found";
inline constexpr std::string_view kApp1NotExif = "APP1 marker found, but doesn't contain EXIF data";
inline constexpr std::string_view kNotTiff = "File is not TIFF format";
// The report of an empty entry list.
inline constexpr std::string_view kSinInformacion = "(No se ha encontrado información)";

// Builds the tag-name lookup; fGetExif and fTagName call it, so calling it is never required.
void fInitExif();
// The 106 known tags, code and display name, in table order.
struct ExifTag {
    std::string_view Code;
    std::string_view Name;
};
const std::vector<ExifTag>& fTagTable();

// The header steps only: format detection, EXIF segment, TIFF header.
lumetra::Result<ExifHeader, ExifError> fReadHeader(std::string_view bytes);
// The IFD walk (IFD0, its EXIF sub-directory, IFD1, ...) from a header fReadHeader accepted. True when
// the chain ended normally; false on a failure, with the entries read before it kept.
bool fWalkIfds(std::string_view bytes, const ExifHeader& header, std::vector<ExifEntry>& entries);
// The bytes of the IFD block at an absolute offset (count, entries, next offset), cut short where the
// data ends; n is the entry count it declares (0 when even that is missing).
std::string_view fReadIfd(std::string_view bytes, bool intel, uint64_t offset, uint32_t& n);
// Fills Interpreted from Name and Value (orientation texts, units, versions, date-times).
void fInterpretExif(std::vector<ExifEntry>& entries);

// Hexadecimal byte texts: two upper-case digits per byte, in file order.
std::string fHex(std::string_view bytes);
// The number in a text of 2 (fHex16) or 4 (fHex32) bytes; nullopt when it is not such a text.
std::optional<uint32_t> fHex16(bool intel, std::string_view hex);
std::optional<uint32_t> fHex32(bool intel, std::string_view hex);
// One byte per pair of digits; zero bytes are kept. Stops at the first pair that is not hexadecimal.
std::string fHexToText(std::string_view hex);

// A value as display text (UTF-8): bytes as UTF-8 when valid, else as Windows-1252; numbers in decimal;
// rationals "num/den"; dates "dd/MM/yyyy HH:mm:ss" without a midnight time. NULs and spaces are kept.
std::string fDisplayText(const ExifValue& value);
bool fValidUtf8(std::string_view bytes);
// The value text of a report line for one entry: Interpreted when set, else Value, trimmed of
// spaces, then without NULs.
std::string fValueText(const ExifEntry& entry);
std::string fFormatDateTime(const lumetra::WallClock& date);
// "yyyy/MM/dd HH:mm:ss" (the date tags after their first two colons became slashes) or a plain
// "dd/MM/yyyy HH:mm:ss" (day and month of one or two digits, the time optional), read up to the first
// NUL; nullopt for blanks, zeros, impossible fields or anything else that is not a date.
std::optional<lumetra::WallClock> fParseDateTime(std::string_view text);

// One JSON object (a single line, no line break) describing one file read by fGetExif.
std::string fExifJson(std::string_view path, const ExifResult& read);

// For the thumbnailer: the embedded JPEG of IFD1 (tags 0201/0202, offset from TiffOffset), as a view
// into fileBytes, when it lies wholly inside them and begins with FF D8.
std::optional<std::string_view> fThumbnailJpeg(std::string_view fileBytes);
// Orientation (tag 0112 of IFD0) when it is 1 to 8.
std::optional<int> fOrientation(std::string_view fileBytes);
// The same, reading only the parts of the file they need.
std::optional<std::string> fThumbnailJpegFromFile(const std::string& strPath);
std::optional<int> fOrientationFromFile(const std::string& strPath);

} // namespace mdlExif
