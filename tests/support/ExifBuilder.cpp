// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExifBuilder.h"

#include <algorithm>

namespace exifbuild {

namespace {

// Lays out and writes TIFF blocks and wraps them in JPEG files, with room for false counts and
// offsets. The entry makers fill Entry values; fBuildTiff copies the chain, adds pointer entries,
// measures the blocks with fIfdSize, patches in the offsets and writes with fWriteIfd. Measuring
// and writing both rely on fValueBytes and must agree on each size, or the offsets would miss
// their blocks. fJpeg puts the result into an APP1 segment, and fCameraPhoto runs the whole path.
unsigned fNumberSize(uint16_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    default:
        return 4;
    }
}

// Emits the low `size` bytes of v and drops the higher ones: 0x0112 in two bytes becomes 12 01 for
// intel, 01 12 otherwise.
void fAppend(std::string& s, uint64_t v, unsigned size, bool intel)
{
    for (unsigned k = 0; k < size; ++k) {
        const unsigned shift = 8 * (intel ? k : size - 1 - k);
        s += static_cast<char>((v >> shift) & 0xFF);
    }
}

std::string fValueBytes(const Entry& e, bool intel)
{
    if (e.numbers.empty())
        return e.bytes;
    std::string s;
    for (const uint64_t n : e.numbers)
        fAppend(s, n, fNumberSize(e.type), intel);
    return s;
}

// Goes before the first entry with a greater tag, so after an equal one; the list ends up in order
// only if it was before.
void fInsertByTag(std::vector<Entry>& entries, Entry e)
{
    const auto at
        = std::find_if(entries.begin(), entries.end(), [&](const Entry& x) { return x.tag > e.tag; });
    entries.insert(at, std::move(e));
}

// Size of an IFD block plus its data area, each value padded to an even length.
uint32_t fIfdSize(const Ifd& ifd, bool intel)
{
    // One entry with a 7-byte value takes 2 + 12 + 4 + 8 = 26 bytes. declaredCount plays no part,
    // so a false count moves nothing.
    uint32_t n = 2 + 12 * uint32_t(ifd.entries.size()) + 4;
    for (const Entry& e : ifd.entries) {
        const size_t len = e.field ? 0 : fValueBytes(e, intel).size();
        if (len > 4)
            n += uint32_t(len + (len & 1));
    }
    return n;
}

void fWriteIfd(std::string& out, const Ifd& ifd, uint32_t at, uint32_t next, bool intel)
{
    // Called from fBuildTiff, this adds at most the pad byte after an odd-length thumbnail; an
    // `at` below the current size would cut off bytes already written.
    out.resize(at, '\0');
    std::string data;
    uint32_t dataAt = at + 2 + 12 * uint32_t(ifd.entries.size()) + 4;
    fAppend(out, ifd.declaredCount.value_or(uint16_t(ifd.entries.size())), 2, intel);
    for (const Entry& e : ifd.entries) {
        fAppend(out, e.tag, 2, intel);
        fAppend(out, e.type, 2, intel);
        fAppend(out, e.count, 4, intel);
        if (e.field) {
            fAppend(out, *e.field, 4, intel);
            continue;
        }
        std::string v = fValueBytes(e, intel);
        if (v.size() <= 4) {
            // A short value sits at the start of the field in both byte orders: SHORT 6 in
            // big-endian is 00 06 00 00.
            v.resize(4, '\0');
            out += v;
            continue;
        }
        // `at` counts from the TIFF header, so this offset does too; padding odd values keeps the
        // next one even.
        fAppend(out, dataAt + data.size(), 4, intel);
        data += v;
        if (v.size() & 1)
            data += '\0';
    }
    fAppend(out, next, 4, intel);
    out += data;
}

} // namespace

// The count includes the NUL, so "abc" counts 4 and still fits in the value field.
Entry fAscii(uint16_t tag, std::string_view text, bool nul)
{
    Entry e {.tag = tag, .type = 2, .bytes = std::string(text)};
    if (nul)
        e.bytes += '\0';
    e.count = uint32_t(e.bytes.size());
    return e;
}

Entry fUndefined(uint16_t tag, std::string_view bytes)
{
    return Entry {.tag = tag, .type = 7, .count = uint32_t(bytes.size()), .bytes = std::string(bytes)};
}

Entry fByte(uint16_t tag, std::string_view bytes, uint16_t type)
{
    return Entry {.tag = tag, .type = type, .count = uint32_t(bytes.size()), .bytes = std::string(bytes)};
}

Entry fShort(uint16_t tag, std::vector<uint64_t> values, uint16_t type)
{
    return Entry {.tag = tag, .type = type, .count = uint32_t(values.size()), .numbers = std::move(values)};
}

Entry fLong(uint16_t tag, std::vector<uint64_t> values, uint16_t type)
{
    return Entry {.tag = tag, .type = type, .count = uint32_t(values.size()), .numbers = std::move(values)};
}

// The count is of pairs, while `numbers` gets two per pair: {72, 1} has count 1 but 8 bytes, so it
// goes to the data area.
Entry fRational(uint16_t tag, std::vector<std::pair<uint32_t, uint32_t>> values, uint16_t type)
{
    Entry e {.tag = tag, .type = type, .count = uint32_t(values.size())};
    for (const auto& [num, den] : values) {
        e.numbers.push_back(num);
        e.numbers.push_back(den);
    }
    return e;
}

Entry fRaw(uint16_t tag, uint16_t type, uint32_t count, uint32_t field)
{
    return Entry {.tag = tag, .type = type, .count = count, .field = field};
}

Built fBuildTiff(const Tiff& tiff)
{
    const bool intel = tiff.intel;
    std::vector<Ifd> chain = tiff.chain;
    if (chain.empty())
        chain.emplace_back();
    if (tiff.thumbnail && chain.size() < 2)
        chain.emplace_back();

    // Pointer entries first, with placeholder values, so that the sizes are final.
    if (tiff.exif)
        fInsertByTag(chain[0].entries, fLong(0x8769, {0}));
    if (tiff.thumbnail) {
        fInsertByTag(chain[1].entries, fLong(0x0201, {0}));
        // The length is known already; only 0201 waits for its offset. A LONG takes 4 bytes
        // whatever its value, so patching it later changes no size.
        fInsertByTag(chain[1].entries, fLong(0x0202, {tiff.thumbnail->size()}));
    }

    // Layout: header, IFD0 (+data), EXIF IFD (+data), IFD1 (+data), thumbnail, IFD2...
    Built b;
    uint32_t at = 8;
    // If IFD0 holds one SHORT plus the added 8769 entry, it takes 2 + 24 + 4 = 30 bytes, and the
    // EXIF IFD starts at 8 + 30 = 38.
    for (size_t k = 0; k < chain.size(); ++k) {
        b.ifdOffsets.push_back(at);
        at += fIfdSize(chain[k], intel);
        if (k == 0 && tiff.exif) {
            b.exifOffset = at;
            at += fIfdSize(*tiff.exif, intel);
        }
        if (k == 1 && tiff.thumbnail) {
            b.thumbnailOffset = at;
            at += uint32_t(tiff.thumbnail->size() + (tiff.thumbnail->size() & 1));
        }
    }
    auto setPointer = [](Ifd& ifd, uint16_t tag, uint32_t value) {
        for (Entry& e : ifd.entries)
            if (e.tag == tag && e.numbers.size() == 1 && !e.field) {
                e.numbers[0] = value;
                return;
            }
    };
    if (tiff.exif)
        setPointer(chain[0], 0x8769, b.exifOffset);
    if (tiff.thumbnail)
        setPointer(chain[1], 0x0201, b.thumbnailOffset);

    std::string& out = b.bytes;
    // The explicit length keeps the NUL, which would otherwise end the literal.
    out = intel ? std::string("II\x2A\0", 4) : std::string("MM\0\x2A", 4);
    fAppend(out, tiff.ifd0Offset.value_or(8), 4, intel);
    for (size_t k = 0; k < chain.size(); ++k) {
        const uint32_t next = chain[k].next.value_or(k + 1 < chain.size() ? b.ifdOffsets[k + 1] : 0);
        fWriteIfd(out, chain[k], b.ifdOffsets[k], next, intel);
        // The real count, not declaredCount: fNextField works out a byte position from it.
        b.entryCounts.push_back(uint16_t(chain[k].entries.size()));
        if (k == 0 && tiff.exif)
            fWriteIfd(out, *tiff.exif, b.exifOffset, tiff.exif->next.value_or(0), intel);
        if (k == 1 && tiff.thumbnail) {
            out.resize(b.thumbnailOffset, '\0');
            out += *tiff.thumbnail;
        }
    }
    return b;
}

// at() throws std::out_of_range past the end, so a patch can't lengthen the string.
static void fPut(std::string& s, size_t pos, uint32_t v, unsigned size, bool intel)
{
    for (unsigned k = 0; k < size; ++k)
        s.at(pos + k) = static_cast<char>((v >> (8 * (intel ? k : size - 1 - k))) & 0xFF);
}

void fPut16(std::string& s, size_t pos, uint32_t v, bool intel)
{
    fPut(s, pos, v, 2, intel);
}
void fPut32(std::string& s, size_t pos, uint32_t v, bool intel)
{
    fPut(s, pos, v, 4, intel);
}

// The length is big-endian even around an intel TIFF and counts its own two bytes: a 10-byte
// payload gives 00 0C. Its 16 bits allow for a payload of at most 65533 bytes.
std::string fSegment(uint8_t marker, std::string_view payload)
{
    std::string s = {'\xFF', static_cast<char>(marker)};
    fAppend(s, payload.size() + 2, 2, false);
    s += payload;
    return s;
}

std::string fJfif(std::string_view thumbnail)
{
    // "JFIF\0", version 1.01, no units, density 1x1, thumbnail size 0x0 (the bytes follow anyway).
    std::string p("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14);
    p += thumbnail;
    return fSegment(0xE0, p);
}

std::string fJpeg(std::string_view tiff, const std::vector<std::string>& before, std::string_view image)
{
    std::string s = "\xFF\xD8";
    for (const std::string& seg : before)
        s += seg;
    if (!tiff.empty())
        s += fSegment(0xE1, std::string("Exif\0\0", 6) + std::string(tiff));
    // `s` already starts with an SOI, so the image's own FF D8 is dropped; an image without one is
    // appended unchanged.
    if (image.size() >= 2 && static_cast<unsigned char>(image[0]) == 0xFF
        && static_cast<unsigned char>(image[1]) == 0xD8)
        s += image.substr(2);
    else if (!image.empty())
        s += image;
    else
        s += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\x12\x34\xFF\xD9", 14);
    return s;
}

// Tags are pushed in ascending order by hand, since fBuildTiff places only its own pointer entries
// and doesn't sort the rest.
Tiff fCameraTiff(const CameraPhoto& photo)
{
    Tiff t {.intel = photo.intel};
    Ifd ifd0;
    ifd0.entries.push_back(fAscii(0x010F, photo.make));
    ifd0.entries.push_back(fAscii(0x0110, photo.model));
    ifd0.entries.push_back(fShort(0x0112, {photo.orientation}));
    ifd0.entries.push_back(fRational(0x011A, {{72, 1}}));
    ifd0.entries.push_back(fRational(0x011B, {{72, 1}}));
    ifd0.entries.push_back(fShort(0x0128, {2}));
    if (photo.dateTime)
        ifd0.entries.push_back(fAscii(0x0132, *photo.dateTime));
    t.chain.push_back(std::move(ifd0));
    Ifd exif;
    exif.entries.push_back(fRational(0x829A, {{1, 60}}));
    exif.entries.push_back(fUndefined(0x9000, "0230"));
    if (photo.dateTimeOriginal)
        exif.entries.push_back(fAscii(0x9003, *photo.dateTimeOriginal));
    t.exif = std::move(exif);
    if (photo.thumbnail) {
        t.thumbnail = *photo.thumbnail;
        t.chain.push_back(Ifd {{fShort(0x0103, {6})}});
    }
    return t;
}

std::string fCameraPhoto(const CameraPhoto& photo)
{
    std::vector<std::string> before;
    if (photo.jfif)
        before.push_back(fJfif());
    return fJpeg(fBuildTiff(fCameraTiff(photo)).bytes, before, photo.image);
}

} // namespace exifbuild
