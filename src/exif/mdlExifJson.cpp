#include "mdlExif.h"

#include <cstring>

namespace mdlExif {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// What one byte becomes inside a JSON string: up to 6 bytes (\u00XX), padded to 8 so that every byte
// is one fixed-size copy. Maker notes are tens of kilobytes of random bytes, on which branches per
// byte mispredict half the time.
struct cEscape {
    char bytes[8];
    uint8_t len;
};

struct cEscapeTable {
    cEscape e[256];
    explicit cEscapeTable(bool latin1)
    {
        for (int c = 0; c < 256; ++c) {
            cEscape& x = e[c];
            x = {};
            auto put = [&](char b) { x.bytes[x.len++] = b; };
            if (c >= 0x80 && latin1) {
                put(static_cast<char>(0xC0 | (c >> 6)));
                put(static_cast<char>(0x80 | (c & 0x3F)));
            } else if (c == '"' || c == '\\') {
                put('\\');
                put(static_cast<char>(c));
            } else if (c == '\n' || c == '\r' || c == '\t') {
                put('\\');
                put(c == '\n' ? 'n' : c == '\r' ? 'r' : 't');
            } else if (c < 0x20 || c == 0x7F) {
                for (const char b : {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]})
                    put(b);
            } else {
                put(static_cast<char>(c));
            }
        }
    }
};

// Appends a JSON string: quotes, backslashes and control characters escaped (NUL as \u0000). With
// latin1 every byte from 0x80 up is one Latin-1 character, written as UTF-8.
void fJsonString(std::string& out, std::string_view s, bool latin1 = false)
{
    static const cEscapeTable kUtf8(false), kLatin1(true);
    const cEscape* table = (latin1 ? kLatin1 : kUtf8).e;
    const size_t start = out.size();
    out.resize(start + s.size() * 6 + 8 + 2);
    char* w = out.data() + start;
    *w++ = '"';
    for (const char ch : s) {
        const cEscape& x = table[static_cast<unsigned char>(ch)];
        std::memcpy(w, x.bytes, 8);
        w += x.len;
    }
    *w++ = '"';
    out.resize(static_cast<size_t>(w - out.data()));
}

void fJsonNumberOrNull(std::string& out, int64_t v)
{
    if (v < 0)
        out += "null";
    else
        out += std::to_string(v);
}

void fJsonValue(std::string& out, const ExifValue& v)
{
    if (fVacio(v))
        out += "null";
    else if (const auto* n = std::get_if<int64_t>(&v))
        out += std::to_string(*n);
    else if (const auto* t = std::get_if<ExifText>(&v); t && !t->hex)
        fJsonString(out, t->bytes, !fValidUtf8(t->bytes));
    else
        fJsonString(out, fDisplayText(v));
}

} // namespace

std::string fExifJson(std::string_view path, std::string_view status, const ExifHeader& header,
    bool bolWalkComplete, const std::vector<ExifEntry>& entries)
{
    std::string out = "{\"path\":";
    fJsonString(out, path);
    out += ",\"status\":";
    fJsonString(out, status);
    // The byte order is known once the TIFF header was read, which is when IFD0's offset is.
    out += ",\"intel\":";
    out += header.Ifd0Offset < 0 ? "null" : header.IntelOrder ? "true" : "false";
    out += ",\"tiff_offset\":";
    fJsonNumberOrNull(out, header.TiffOffset);
    out += ",\"ifd0_offset\":";
    fJsonNumberOrNull(out, header.Ifd0Offset);
    out += ",\"app1_position\":";
    fJsonNumberOrNull(out, header.App1Position);
    out += ",\"walk_complete\":";
    out += status.empty() ? (bolWalkComplete ? "true" : "false") : "null";
    out += ",\"entries\":[";
    bool bolFirst = true;
    for (const ExifEntry& e : entries) {
        if (!bolFirst)
            out += ',';
        bolFirst = false;
        out += "{\"code\":";
        fJsonString(out, e.Code);
        out += ",\"name\":";
        fJsonString(out, e.Name);
        out += ",\"type\":" + std::to_string(e.Type) + ",\"count\":" + std::to_string(e.Count);
        out += ",\"value\":";
        fJsonValue(out, e.Value);
        out += ",\"value_hex\":";
        const auto* t = std::get_if<ExifText>(&e.Value);
        if (t && !t->hex && (e.Type == 2 || e.Type == 7))
            fJsonString(out, fHex(t->bytes));
        else
            out += "null";
        out += ",\"interpreted\":";
        if (fVacio(e.Interpreted))
            out += "null";
        else
            fJsonString(out, fValueText(e.Interpreted));
        out += ",\"offset\":";
        out += e.Offset ? std::to_string(*e.Offset) : "null";
        out += '}';
    }
    out += "]}";
    return out;
}

} // namespace mdlExif
