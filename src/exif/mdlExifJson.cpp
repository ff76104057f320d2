#include "mdlExif.h"

#include <cstdio>

namespace mdlExif {

namespace {

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped (NUL as \u0000).
void fJsonString(std::string& out, std::string_view s)
{
    out += '"';
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04X", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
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
