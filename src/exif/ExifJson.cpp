// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif/mdlExif.h"

#include "base/TextCodec.h"

namespace mdlExif {

namespace {

using lumetra::text::appendJsonString;
using lumetra::text::Charset;

// A negative number means the field was not found and becomes null, while 0 is a real position and
// is written as 0.
void fJsonNumberOrNull(std::string& out, int64_t v)
{
    if (v < 0)
        out += "null";
    else
        out += std::to_string(v);
}

// Picks the JSON form by the alternative held: null when empty, a bare number for an integer,
// otherwise a string. Text bytes that are not valid UTF-8 are taken as Windows-1252, so a lone
// byte 0xE9 comes out as é. Text flagged hex and the remaining alternatives go through
// fDisplayText.
void fJsonValue(std::string& out, const ExifValue& v)
{
    if (fVacio(v))
        out += "null";
    else if (const auto* n = std::get_if<int64_t>(&v))
        out += std::to_string(*n);
    else if (const auto* t = std::get_if<ExifText>(&v); t && !t->hex)
        appendJsonString(out, t->bytes, fValidUtf8(t->bytes) ? Charset::Utf8 : Charset::Windows1252);
    else
        appendJsonString(out, fDisplayText(v));
}

} // namespace

std::string fExifJson(std::string_view path, const ExifResult& read)
{
    const std::string_view status = fStatusText(read);
    // A failed read carries a header in its error too, so offsets found before the failure are
    // still reported.
    const ExifHeader& header = read ? read->header : read.error().header;
    const bool bolWalkComplete = read && read->bolWalkComplete;
    // Static, so the reference below binds to a lasting empty list when the read failed, and to
    // the result's own entries, uncopied, otherwise.
    static const std::vector<ExifEntry> kNone;
    const std::vector<ExifEntry>& entries = read ? read->entries : kNone;
    std::string out = "{\"path\":";
    appendJsonString(out, path);
    out += ",\"status\":";
    appendJsonString(out, status);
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
    // Three states: true or false only when the status text is empty, null with any other status.
    out += status.empty() ? (bolWalkComplete ? "true" : "false") : "null";
    out += ",\"entries\":[";
    bool bolFirst = true;
    for (const ExifEntry& e : entries) {
        if (!bolFirst)
            out += ',';
        bolFirst = false;
        out += "{\"code\":";
        appendJsonString(out, e.Code);
        out += ",\"name\":";
        appendJsonString(out, e.Name);
        out += ",\"type\":" + std::to_string(e.Type) + ",\"count\":" + std::to_string(e.Count);
        out += ",\"value\":";
        fJsonValue(out, e.Value);
        out += ",\"value_hex\":";
        // The string in value may have been converted from Windows-1252, so the raw bytes of ASCII
        // (2) and undefined (7) entries are kept here as hex.
        const auto* t = std::get_if<ExifText>(&e.Value);
        if (t && !t->hex && (e.Type == 2 || e.Type == 7))
            appendJsonString(out, fHex(t->bytes));
        else
            out += "null";
        out += ",\"interpreted\":";
        if (fVacio(e.Interpreted))
            out += "null";
        else
            appendJsonString(out, fValueText(e.Interpreted));
        out += ",\"offset\":";
        // Tests whether an offset is present, not its value, so offset 0 is written as 0.
        out += e.Offset ? std::to_string(*e.Offset) : "null";
        out += '}';
    }
    out += "]}";
    return out;
}

} // namespace mdlExif
