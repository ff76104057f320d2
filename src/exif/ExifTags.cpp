// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif/mdlExif.h"

#include "base/TextCodec.h"
#include "exif/ReaderSteps.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <mutex>

namespace mdlExif {

namespace {

// Turns decoded EXIF entries into text for people: it names tags, interprets values, parses and
// formats dates and builds the report. The table below feeds an index sorted by numeric code,
// built once under a once-flag and only read afterwards. Names from it end up in the entries, and
// fInterpretExif picks its rule by that name, so renaming a tag here silently switches off the
// rule or date step that looks for the old name. The value text functions come last and prefer the
// interpretation over the raw value when there is one.
const std::vector<ExifTag> kTags = {{"010E", "Image Description"}, {"010F", "Camera Make"},
    {"0110", "Camera Model"}, {"0112", "Orientation"}, {"011A", "X Resolution"}, {"011B", "Y Resolution"},
    {"0128", "Resolution Unit"}, {"0131", "Software"}, {"0132", "Date Time"}, {"013E", "White Point"},
    {"013F", "Primary Chromaticities"}, {"0211", "YCbCr Coefficients"}, {"0213", "YCbCr Positioning"},
    {"0214", "Reference Black White"}, {"8298", "Copyright"}, {"8769", "Exif Offset"},
    {"829A", "Exposure Time"}, {"829D", "FStop"}, {"8822", "Exposure Program"}, {"8827", "ISO Speed Ratings"},
    {"9000", "Exif Version"}, {"9003", "Date Time Original"}, {"9004", "Date Time Digitized"},
    {"9101", "Components Configuration"}, {"9102", "Compressed Bits Per Pixel"},
    {"9201", "Shutter Speed Value"}, {"9202", "Aperture Value"}, {"9203", "Brightness Value"},
    {"9204", "Exposure Bias Value"}, {"9205", "Max Aperture Value"}, {"9206", "Subject Distance"},
    {"9207", "Metering Mode"}, {"9208", "Light Source"}, {"9209", "Flash"}, {"920A", "Focal Length"},
    {"927C", "Maker Note"}, {"9286", "User Comment"}, {"9290", "Subsec Time"},
    {"9291", "Subsec Time Original"}, {"9292", "Subsec Time Digitized"}, {"A000", "Flash Pix Version"},
    {"A001", "Color Space"}, {"A002", "Exif Image Width"}, {"A003", "Exif Image Height"},
    {"A004", "Related Sound File"}, {"A005", "Exif Interoperability Offset"},
    {"A20E", "Focal Plane X Resolution"}, {"A20F", "Focal Plane Y Resolution"},
    {"A210", "Focal Plane Resolution Unit"}, {"A215", "Exposure Index"}, {"A217", "Sensing Method"},
    {"A300", "File Source"}, {"A301", "Scene Type"}, {"A302", "CFA Pattern"},
    {"0001", "Interoperability Index"}, {"0002", "Interoperability Version"},
    {"1000", "Related Image File Format"}, {"1001", "Related Image Width"}, {"1002", "Related Image Length"},
    {"0100", "Image Width"}, {"0101", "Image Height"}, {"0102", "Bits Per Sample"}, {"0103", "Compression"},
    {"0106", "Photometric Interpretation"}, {"0111", "Strip Offsets"}, {"0115", "Sample Per Pixel"},
    {"0116", "Rows Per Strip"}, {"0117", "Strip Byte Counts"}, {"011C", "Planar Configuration"},
    {"0201", "JPEG Interchange Format"}, {"0202", "JPEG Interchange Format Length"},
    {"0212", "YCbCr Sub Sampling"}, {"00FE", "New Subfile Type"}, {"00FF", "Subfile Type"},
    {"012D", "Transfer Function"}, {"013B", "Artist"}, {"013D", "Predictor"}, {"0142", "Tile Width"},
    {"0143", "Tile Length"}, {"0144", "Tile Offsets"}, {"0145", "Tile Byte Counts"}, {"014A", "Sub IFDs"},
    {"015B", "JPEG Tables"}, {"828D", "CFA Repeat Pattern Dim"}, {"828E", "CFA Pattern 2"},
    {"828F", "Battery Level"}, {"83BB", "IPTC_NAA"}, {"8773", "Inter Color Profile"},
    {"8824", "Spectral Sensitivity"}, {"8825", "GPS Info"}, {"8828", "OECF"}, {"8829", "Interlace"},
    {"882A", "Time Zone Offset"}, {"882B", "Self Timer Mode"}, {"920B", "Flash Energy"},
    {"920C", "Spatial Frequency Response"}, {"920D", "Noise"}, {"9211", "Image Number"},
    {"9212", "Security Classification"}, {"9213", "Image History"}, {"9214", "Subject Location"},
    {"9215", "Exposure Index 2"}, {"9216", "TIFFEP Standard ID"}, {"A20B", "Flash Energy 2"},
    {"A20C", "Spatial Frequency Response 2"}, {"A214", "Subject Location 2"}};

// Lookup form of kTags. The names are views of the table's own text, not copies, so the table must
// stay unchanged once this is filled.
struct TagIndex {
    std::vector<std::pair<uint16_t, std::string_view>> byCode; // sorted by code
};

TagIndex gIndex;
// Guards the single filling of gIndex. Lookups take no lock, which holds only because nothing
// writes to the index after this call has completed.
std::once_flag gIndexOnce;

// Reads exactly the given number of bytes from hex digits; any other length or a non-hex character
// gives nullopt. The result has 32 bits, so bytes must not exceed 4. With "1200" and 2 bytes,
// intel order gives 0x0012 and the other order 0x1200.
std::optional<uint32_t> fHexNumber(bool intel, std::string_view hex, size_t bytes)
{
    if (hex.size() != bytes * 2)
        return std::nullopt;
    uint32_t v = 0;
    for (size_t k = 0; k < bytes; ++k) {
        const size_t b = intel ? bytes - 1 - k : k; // most significant byte first
        const int hi = lumetra::text::hexValue(hex[2 * b]), lo = lumetra::text::hexValue(hex[2 * b + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        v = v << 8 | uint32_t(hi * 16 + lo);
    }
    return v;
}

} // namespace

bool fValidUtf8(std::string_view s)
{
    return lumetra::text::isValidUtf8(s);
}

namespace {

// Text that is not UTF-8 was written in the code page of the cameras' and editors' desktops.
std::string fBytesAsUtf8(std::string_view s)
{
    if (lumetra::text::isValidUtf8(s))
        return std::string(s);
    std::string out;
    lumetra::text::appendWindows1252(out, s);
    return out;
}

// The raw characters of a value, as the interpretation steps see them.
std::string fRawText(const ExifValue& v)
{
    if (const auto* t = std::get_if<ExifText>(&v))
        return t->bytes;
    if (const auto* n = std::get_if<int64_t>(&v))
        return std::to_string(*n);
    if (const auto* r = std::get_if<ExifRational>(&v))
        return std::to_string(r->num) + "/" + std::to_string(r->den);
    // An empty value and a date both end here as an empty string.
    return {};
}

// Keys are compared as numbers: a decoded number, or a text made only of decimal digits (such as the
// hexadecimal form of a BYTE value, 00000006).
std::optional<int64_t> fNumber(const ExifValue& v)
{
    if (const auto* n = std::get_if<int64_t>(&v))
        return *n;
    const auto* t = std::get_if<ExifText>(&v);
    // Eighteen digits always fit in an int64_t, so the loop below needs no overflow check.
    if (!t || t->bytes.empty() || t->bytes.size() > 18)
        return std::nullopt;
    int64_t n = 0;
    for (const char c : t->bytes) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// One value of a tag and the words shown for it.
struct KeyText {
    int64_t key;
    const char* text;
};

// The choices for one tag name. The text in other stands for a value that is no number as well as
// for a number without a key, so a lookup always yields some text.
struct InterpretRule {
    std::string_view name;
    std::vector<KeyText> keys;
    const char* other;
};

// Each name must equal a name in kTags to the letter. The comparison is exact so that "Flash" does
// not also catch "Flash Energy".
const std::vector<InterpretRule> kRules = {
    {"Orientation",
        {{0, "Undefined"}, {1, "Normal"}, {2, "Flip Horizontal"}, {3, "Rotate 180"}, {4, "Flip Vertical"},
            {5, "Transpose"}, {6, "Rotate 90"}, {7, "Transverse"}, {8, "Rotate 270"}},
        "Undefined"},
    {"Metering Mode",
        {{0, "Unknown"}, {1, "Average"}, {2, "Centre Weighted Average"}, {3, "Spot"}, {4, "Multi-spot"},
            {5, "Multi-segment"}, {6, "Partial"}, {255, "Other"}},
        "Undefined"},
    {"Flash",
        {{0, "No flash"}, {1, "Flash fired"}, {5, "Flash fired, but no strobe bounce detected"},
            {7, "Flash fired, and strobe bounce detected"}},
        "Undefined"},
    {"Color Space", {{1, "sRGB"}, {65535, "Uncalibrated"}}, "Undefined"},
    {"Compression", {{1, "None"}, {6, "JPEG"}}, "Undefined"},
    {"Photometric Interpretation", {{1, "Monochrome"}, {2, "RGB"}, {6, "YCbCr"}}, "Undefined"},
    {"Planar Configuration", {{1, "Chunked"}, {2, "Planes"}}, "Undefined"},
};

// Kept out of kRules because its name is a fragment searched for inside the tag name: it serves
// both "Resolution Unit" and "Focal Plane Resolution Unit".
const InterpretRule kUnits = {" Unit", {{1, "no unit"}, {2, "inch"}, {3, "cm"}}, "undefined"};

const char* fLookup(const InterpretRule& rule, const ExifValue& v)
{
    if (const auto n = fNumber(v))
        for (const KeyText& k : rule.keys)
            if (k.key == *n)
                return k.text;
    return rule.other;
}

// Marks the text as plain characters rather than hex digits, so fDisplayText passes it through its
// UTF-8 check.
ExifValue fText(std::string s)
{
    return ExifText {std::move(s), false};
}

// The first two characters must be digits and become the major number without its leading zero;
// the last two are appended as they are. "0220" gives "2.20" and "0100" gives "1.00".
std::optional<std::string> fVersionText(const ExifValue& v)
{
    const std::string s = fRawText(v);
    if (s.size() < 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9')
        return std::nullopt;
    return std::to_string((s[0] - '0') * 10 + (s[1] - '0')) + "." + s.substr(s.size() - 2);
}

// Turns only the first two colons into slashes, because fParseDateTime wants slashes in the date
// and colons in the time: "2009:07:15 10:20:30" becomes "2009/07/15 10:20:30". Values held as hex
// digits are refused.
std::optional<lumetra::WallClock> fDateOf(const ExifValue& v)
{
    const auto* t = std::get_if<ExifText>(&v);
    if (!t || t->hex)
        return std::nullopt;
    std::string s = t->bytes;
    for (int k = 0, from = 0; k < 2; ++k) {
        const size_t c = s.find(':', static_cast<size_t>(from));
        if (c == std::string::npos)
            break;
        s[c] = '/';
        from = static_cast<int>(c) + 1;
    }
    return fParseDateTime(s);
}

std::string fTrimSpaces(std::string_view s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    const size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

} // namespace

namespace detail {

// Binary search by code. It builds the index first if needed, so a caller does not have to call
// fInitExif beforehand.
std::string_view fTagNameOf(uint16_t tag)
{
    fInitExif();
    const auto& v = gIndex.byCode;
    const auto it
        = std::lower_bound(v.begin(), v.end(), tag, [](const auto& p, uint16_t t) { return p.first < t; });
    if (it == v.end() || it->first != tag)
        return {};
    return it->second;
}

} // namespace detail

void fInitExif()
{
    std::call_once(gIndexOnce, [] {
        // The optional is dereferenced unchecked, so every code in kTags must be exactly four hex
        // digits.
        for (const ExifTag& t : kTags)
            gIndex.byCode.emplace_back(static_cast<uint16_t>(*fHexNumber(false, t.Code, 2)), t.Name);
        // fTagNameOf relies on this order for its lower_bound.
        std::sort(gIndex.byCode.begin(), gIndex.byCode.end());
    });
}

const std::vector<ExifTag>& fTagTable()
{
    return kTags;
}

// Gives the code itself back when it is malformed or unknown, so "0112" gives "Orientation" while
// "010f" comes back unchanged. The character test also ensures that the conversion after it has a
// value.
std::string fTagName(std::string_view code)
{
    // Codes compare exactly: four upper-case digits.
    if (code.size() == 4 && std::all_of(code.begin(), code.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        })) {
        const std::string_view name = detail::fTagNameOf(static_cast<uint16_t>(*fHexNumber(false, code, 2)));
        if (!name.empty())
            return std::string(name);
    }
    return std::string(code);
}

// The steps run from exact names to name fragments, and each fragment step acts only while
// Interpreted is still empty, so the first one that yields something wins. Entries that nothing
// matches keep an empty interpretation and are shown by their raw value.
void fInterpretExif(std::vector<ExifEntry>& entries)
{
    for (ExifEntry& entry : entries) {
        // Entries whose type is not decoded carry no value; without this skip a rule would label
        // them "Undefined".
        if (fVacio(entry.Value))
            continue;
        // Choices go by Name: a tag the table lacks is named by its four digits, which match no rule.
        const std::string_view name = entry.Name;
        for (const InterpretRule& rule : kRules)
            if (name == rule.name) {
                entry.Interpreted = fText(fLookup(rule, entry.Value));
                break;
            }
        if (fVacio(entry.Interpreted) && name.find(kUnits.name) != std::string_view::npos)
            entry.Interpreted = fText(fLookup(kUnits, entry.Value));
        if (fVacio(entry.Interpreted) && name.find(" Version") != std::string_view::npos)
            if (auto s = fVersionText(entry.Value))
                entry.Interpreted = fText(std::move(*s));
        // Stores the date itself instead of text: fReadDates picks it out of the variant as a
        // WallClock. A date that does not parse leaves the entry uninterpreted.
        if (fVacio(entry.Interpreted) && name.find("Date Time") != std::string_view::npos)
            if (auto d = fDateOf(entry.Value))
                entry.Interpreted = *d;
    }
}

std::string fHex(std::string_view bytes)
{
    return lumetra::text::hex(bytes);
}

std::optional<uint32_t> fHex16(bool intel, std::string_view hex)
{
    return fHexNumber(intel, hex, 2);
}
std::optional<uint32_t> fHex32(bool intel, std::string_view hex)
{
    return fHexNumber(intel, hex, 4);
}

// Stops at the first pair that is not hex and keeps what came before; a single digit left at the
// end is ignored. "4142zz43" gives "AB".
std::string fHexToText(std::string_view hex)
{
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = lumetra::text::hexValue(hex[i]), lo = lumetra::text::hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// Accepts year/month/day or day/month/year with slashes, then optionally blanks and hour:minute
// with optional seconds. The helpers share the position i and move it forward only; nothing is
// reparsed, so any mismatch ends in nullopt.
std::optional<lumetra::WallClock> fParseDateTime(std::string_view text)
{
    // EXIF text usually ends in a NUL, which would otherwise count as trailing text and fail the
    // parse.
    text = text.substr(0, text.find('\0'));
    size_t i = 0;
    auto spaces = [&] {
        while (i < text.size() && text[i] == ' ')
            ++i;
    };
    // Up to maxDigits decimal digits (at least minDigits).
    auto number = [&](size_t minDigits, size_t maxDigits, int& out) {
        size_t k = 0;
        out = 0;
        while (k < maxDigits && i < text.size() && text[i] >= '0' && text[i] <= '9') {
            out = out * 10 + (text[i] - '0');
            ++i;
            ++k;
        }
        return k >= minDigits;
    };
    auto sep = [&](char c) {
        if (i < text.size() && text[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    lumetra::WallClock d;
    spaces();
    // Year first, as the tags are written, or a plain day/month/year (a camera that writes the day
    // first, 15:07:2009, gives 15/07/2009 once its colons became slashes).
    const size_t first = i;
    int lead = 0;
    if (!number(1, 4, lead))
        return std::nullopt;
    // The length of the first number decides the order: four digits are a year, one or two a day,
    // and three are refused below.
    if (i - first == 4) {
        d.year = lead;
        if (!sep('/') || !number(1, 2, d.month) || !sep('/') || !number(1, 2, d.day))
            return std::nullopt;
    } else {
        d.day = lead;
        if (i - first > 2 || !sep('/') || !number(1, 2, d.month) || !sep('/') || !number(4, 4, d.year))
            return std::nullopt;
    }
    const size_t afterDate = i;
    spaces();
    // A time is read only when blanks separate it from the date. Digits stuck to the date are left
    // over and fail the end-of-text check.
    if (i < text.size() && i > afterDate) {
        if (!number(1, 2, d.hour) || !sep(':') || !number(1, 2, d.minute))
            return std::nullopt;
        if (sep(':') && !number(1, 2, d.second))
            return std::nullopt;
        spaces();
    }
    if (i != text.size())
        return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Also rejects the all-zero date "0000:00:00 00:00:00". The month must be checked before it
    // indexes kDays below.
    if (d.year < 100 || d.month < 1 || d.month > 12 || d.day < 1)
        return std::nullopt;
    // Century years are leap only when divisible by 400: 29 February passes for 2000 but not for
    // 1900.
    const bool bolLeap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    const int maxDay = kDays[d.month - 1] + (d.month == 2 && bolLeap ? 1 : 0);
    if (d.day > maxDay || d.hour > 23 || d.minute > 59 || d.second > 59)
        return std::nullopt;
    return d;
}

// Midnight prints the date alone, so a time of 00:00:00 and a missing time look the same.
std::string fFormatDateTime(const lumetra::WallClock& d)
{
    char buf[40];
    if (d.hour == 0 && d.minute == 0 && d.second == 0)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    else
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d.day, d.month, d.year, d.hour,
            d.minute, d.second);
    return buf;
}

// Hex digits are plain ASCII and go out untouched; other text is converted to UTF-8 when it is not
// valid already. Numbers and rationals print as in fRawText, a rational as "1/60".
std::string fDisplayText(const ExifValue& value)
{
    if (const auto* t = std::get_if<ExifText>(&value))
        return t->hex ? t->bytes : fBytesAsUtf8(t->bytes);
    if (const auto* d = std::get_if<lumetra::WallClock>(&value))
        return fFormatDateTime(*d);
    return fRawText(value);
}

std::string fValueText(const ExifEntry& entry)
{
    std::string s = fTrimSpaces(fDisplayText(fVacio(entry.Interpreted) ? entry.Value : entry.Interpreted));
    // A text value stored inside its entry keeps all four field bytes, so a one-letter value
    // arrives as the letter plus filler; the NULs among them are dropped here.
    std::erase(s, '\0');
    return s;
}

std::string fValueText(const ExifValue& value)
{
    std::string s = fTrimSpaces(fDisplayText(value));
    std::erase(s, '\0');
    return s;
}

// One "name: value" line per entry, in the order given and ended by CR LF. An entry without a
// value still gets its line. A failed read is passed in as an empty list and so gives the same
// fixed text as a file without entries.
std::string fExifReport(const std::vector<ExifEntry>& entries)
{
    if (entries.empty())
        return std::string(kSinInformacion);
    std::string out;
    for (const ExifEntry& entry : entries) {
        out += fTrimSpaces(entry.Name);
        out += ": ";
        out += fValueText(entry);
        out += "\r\n";
    }
    return out;
}

} // namespace mdlExif
