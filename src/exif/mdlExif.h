#pragma once
// mdlExif: reads the EXIF block of JPEG and TIFF files into a list of named tags with readable
// values. Standard library only. Every read is bounds-checked against the bytes in memory.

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

// A local date and time as the date tags hold it (no time zone).
struct ExifDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const ExifDateTime&) const = default;
};

// How a text value was made: the raw bytes as characters (ASCII/UNDEFINED), or the upper-case
// hexadecimal digits of the bytes (BYTE, SHORT, LONG stored outside the entry...).
struct ExifText {
    std::string bytes;
    bool hex = false;
    bool operator==(const ExifText&) const = default;
};

// Empty, a decoded number, a text, a rational, or (interpreted dates only) a date-time.
using ExifValue = std::variant<std::monostate, int64_t, ExifText, ExifRational, ExifDateTime>;

inline bool fVacio(const ExifValue& v) { return std::holds_alternative<std::monostate>(v); }

struct ExifEntry {
    std::string Code;         // "010F": four upper-case hex digits
    std::string Name;         // table name, or Code
    uint32_t Type = 0;
    uint32_t Count = 0;
    ExifValue Value;
    ExifValue Interpreted;    // a text in ExifText, or an ExifDateTime
    std::optional<int64_t> Offset;
};

struct ExifHeader {
    int64_t TiffOffset = -1;
    int64_t Ifd0Offset = -1;
    int64_t App1Position = -1;
    bool IntelOrder = false;
};

// The core read: status text ("" on success) plus entries and header.
std::string fGetExif(const std::string& strPath, std::vector<ExifEntry>& entries, ExifHeader& header);
// Same, on bytes already in memory (used by fGetExif, the fuzzer and the thumbnailer).
// bolWalkComplete is set when the IFD walk reached the end of its chain.
std::string fGetExifFromBytes(std::string_view bytes, std::vector<ExifEntry>& entries, ExifHeader& header,
                              bool* bolWalkComplete = nullptr);
// True when the file yielded at least one entry.
bool fLoadExif(const std::string& strPath, std::vector<ExifEntry>& entries);
// Value (or Interpreted) of the first entry with that code; nullopt when absent or empty.
std::optional<ExifValue> fExifValue(const std::vector<ExifEntry>& entries, std::string_view code,
                                    bool interpreted);
// The report the EXIF window shows ("\r\n" after every line), or "(No se ha encontrado información)".
std::string fExifReport(const std::string& strPath);
std::string fExifReport(const std::vector<ExifEntry>& entries);

// The value text a report line shows for one entry (Interpreted when set, else Value).
std::string fValueText(const ExifValue& value);

std::string fTagName(std::string_view code);

} // namespace mdlExif
