// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif/ContainerExif.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mdlExif::detail {

using lumetra::ExifSource;

namespace {

uint32_t fBe32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t fLe32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A box header in the bytes at p (avail of them), the box starting at start inside a container that
// ends at limit.
std::optional<IsoBox> fHeader(const unsigned char* p, uint64_t avail, uint64_t start, uint64_t limit)
{
    if (avail < 8 || start > limit || limit - start < 8)
        return std::nullopt;
    IsoBox box;
    box.start = start;
    box.type = fBe32(p + 4);
    const uint32_t size32 = fBe32(p);
    uint64_t size;
    if (size32 == 1) {
        if (avail < 16 || limit - start < 16)
            return std::nullopt;
        size = uint64_t(fBe32(p + 8)) << 32 | fBe32(p + 12);
        box.payload = start + 16;
        if (size < 16)
            return std::nullopt;
    } else if (size32 == 0) {
        size = limit - start;
        box.payload = start + 8;
    } else {
        size = size32;
        box.payload = start + 8;
        if (size < 8)
            return std::nullopt;
    }
    if (size > limit - start)
        return std::nullopt;
    box.end = start + size;
    return box;
}

// Bounded reads of big-endian numbers from a run of bytes in memory.
class Cursor {
public:
    Cursor(std::string_view bytes, uint64_t pos, uint64_t end)
        : m_bytes(bytes)
        , m_pos(pos)
        , m_end(std::min<uint64_t>(end, bytes.size()))
    {
    }
    bool ok() const { return m_ok; }
    uint64_t pos() const { return m_pos; }
    // A number of n bytes (0 to 4, or 8; 0 reads as 0): a field size read from the file may be
    // anything, and sizes of 5 to 7 bytes are none the format knows.
    uint64_t number(unsigned n)
    {
        if (n > 4 && n != 8)
            m_ok = false;
        if (!m_ok || n > m_end - m_pos) {
            m_ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i)
            v = v << 8 | static_cast<unsigned char>(m_bytes[size_t(m_pos + i)]);
        m_pos += n;
        return v;
    }

private:
    std::string_view m_bytes;
    uint64_t m_pos;
    uint64_t m_end;
    bool m_ok = true;
};

// Image brands of the HEIF family (HEVC, AVC and AV1 coded images, and their sequences).
bool fHeifBrand(uint32_t brand)
{
    for (const uint32_t b : {fFourCc("mif1"), fFourCc("msf1"), fFourCc("heic"), fFourCc("heix"),
             fFourCc("heim"), fFourCc("heis"), fFourCc("hevc"), fFourCc("hevx"), fFourCc("avif"),
             fFourCc("avis"), fFourCc("avci"), fFourCc("miaf")})
        if (brand == b)
            return true;
    return false;
}

// What a file may hold around the EXIF block before it is no photo worth searching: a meta box of
// an HEIF file is a few kilobytes as a rule (a grid of 48 tiles included).
constexpr uint64_t kMaxMeta = 16 * 1024 * 1024;
constexpr int kMaxTopBoxes = 1024;
constexpr uint64_t kMaxChunks = 1 << 20;

struct Extent {
    uint64_t offset = 0;
    uint64_t length = 0; // 0: to the end of the data it lies in
};

// The Exif item's id in an iinf box (children infe, version 2 or 3: id, protection, type).
std::optional<uint32_t> fExifItem(std::string_view meta, const IsoBox& iinf)
{
    Cursor c(meta, iinf.payload, iinf.end);
    const uint64_t version = c.number(1);
    c.number(3);
    c.number(version == 0 ? 2 : 4); // entry count: the boxes that follow are counted instead
    if (!c.ok())
        return std::nullopt;
    for (uint64_t pos = c.pos(); pos < iinf.end;) {
        const auto infe = fBoxAt(meta, pos, iinf.end);
        if (!infe)
            return std::nullopt;
        pos = infe->end;
        if (infe->type != fFourCc("infe"))
            continue;
        Cursor e(meta, infe->payload, infe->end);
        const uint64_t v = e.number(1);
        e.number(3);
        if (v < 2)
            continue;
        const uint64_t id = e.number(v == 2 ? 2 : 4);
        const uint64_t protection = e.number(2);
        const uint64_t type = e.number(4);
        if (e.ok() && type == fFourCc("Exif") && protection == 0)
            return static_cast<uint32_t>(id);
    }
    return std::nullopt;
}

struct ItemPlace {
    unsigned construction = 0; // 0 in the file, 1 in idat
    uint64_t base = 0;
    std::vector<Extent> extents;
};

// The item's entry in an iloc box.
std::optional<ItemPlace> fPlaceOf(std::string_view meta, const IsoBox& iloc, uint32_t item)
{
    Cursor c(meta, iloc.payload, iloc.end);
    const uint64_t version = c.number(1);
    c.number(3);
    const uint64_t sizes = c.number(1), sizes2 = c.number(1);
    if (!c.ok() || version > 2)
        return std::nullopt;
    const unsigned offsetSize = unsigned(sizes >> 4), lengthSize = unsigned(sizes & 15);
    const unsigned baseSize = unsigned(sizes2 >> 4), indexSize = version >= 1 ? unsigned(sizes2 & 15) : 0;
    const uint64_t count = c.number(version < 2 ? 2 : 4);
    // Each item takes some bytes, so the count cannot ask for more work than the box holds.
    for (uint64_t i = 0; i < count && c.ok(); ++i) {
        ItemPlace place;
        const uint64_t id = c.number(version < 2 ? 2 : 4);
        if (version >= 1)
            place.construction = unsigned(c.number(2) & 15);
        const uint64_t dataReference = c.number(2);
        place.base = c.number(baseSize);
        const uint64_t extents = c.number(2);
        for (uint64_t k = 0; k < extents && c.ok(); ++k) {
            c.number(indexSize);
            Extent x;
            x.offset = c.number(offsetSize);
            x.length = c.number(lengthSize);
            if (id == item)
                place.extents.push_back(x);
        }
        if (!c.ok())
            return std::nullopt;
        if (id == item) {
            // Data in another file, or built from other items, is not read.
            if (dataReference != 0 || place.construction > 1 || place.extents.empty())
                return std::nullopt;
            return place;
        }
    }
    return std::nullopt;
}

// The bytes of the item as one run of the file (start, length): its extents must follow each other.
std::optional<std::pair<uint64_t, uint64_t>> fRunOf(
    const ItemPlace& place, uint64_t dataStart, uint64_t dataEnd)
{
    uint64_t start = 0, length = 0;
    for (size_t k = 0; k < place.extents.size(); ++k) {
        const Extent& x = place.extents[k];
        if (place.base > UINT64_MAX - x.offset || place.base + x.offset > dataEnd - dataStart)
            return std::nullopt;
        const uint64_t at = dataStart + place.base + x.offset;
        const uint64_t room = dataEnd - at;
        const uint64_t len = x.length == 0 ? room : x.length;
        if (len > room)
            return std::nullopt;
        if (k == 0)
            start = at;
        else if (at != start + length)
            return std::nullopt;
        length += len;
    }
    return std::make_pair(start, length);
}

// A TIFF header at off, or one behind an "Exif\0\0" identifier there (written by some programs in
// front of the block although the container needs none).
std::optional<uint64_t> fTiffAt(ExifSource& src, uint64_t off, uint64_t end)
{
    const unsigned char* p = src.read(off, 2);
    if (!p || off >= end)
        return std::nullopt;
    if ((p[0] == 'M' && p[1] == 'M') || (p[0] == 'I' && p[1] == 'I'))
        return off;
    const unsigned char* id = src.read(off, 6);
    if (id && std::memcmp(id, "Exif\0\0", 6) == 0 && end - off > 6)
        return off + 6;
    return off;
}

ContainerExif fHeifExif(ExifSource& src)
{
    // Top-level boxes: ftyp, meta, mdat... The meta box is the one that says where the items are.
    uint64_t pos = 0;
    std::optional<IsoBox> metaBox;
    for (int i = 0; i < kMaxTopBoxes && pos < src.size(); ++i) {
        const uint64_t n = std::min<uint64_t>(16, src.size() - pos);
        const unsigned char* p = src.read(pos, n);
        if (!p)
            return {};
        const auto box = fHeader(p, n, pos, src.size());
        if (!box)
            return {};
        if (box->type == fFourCc("meta")) {
            metaBox = box;
            break;
        }
        pos = box->end;
    }
    if (!metaBox || metaBox->end - metaBox->start > kMaxMeta)
        return {};
    // The whole meta box in memory: its children are parsed from there, and offsets into idat are
    // offsets of the file once the box's own start is added.
    const uint64_t metaSize = metaBox->end - metaBox->start;
    const unsigned char* m = src.read(metaBox->start, metaSize);
    if (!m)
        return {};
    const std::string meta(reinterpret_cast<const char*>(m), static_cast<size_t>(metaSize));
    const uint64_t first = metaBox->payload - metaBox->start + 4; // meta is a full box
    std::optional<IsoBox> iinf, iloc, idat;
    for (uint64_t at = first; at < meta.size();) {
        const auto box = fBoxAt(meta, at, meta.size());
        if (!box)
            break; // a damaged box after the ones that matter does not hide them
        if (box->type == fFourCc("iinf") && !iinf)
            iinf = box;
        else if (box->type == fFourCc("iloc") && !iloc)
            iloc = box;
        else if (box->type == fFourCc("idat") && !idat)
            idat = box;
        at = box->end;
    }
    if (!iinf || !iloc)
        return {};
    const auto item = fExifItem(meta, *iinf);
    if (!item)
        return {};
    const auto place = fPlaceOf(meta, *iloc, *item);
    if (!place)
        return {};
    std::optional<std::pair<uint64_t, uint64_t>> run;
    if (place->construction == 0) {
        run = fRunOf(*place, 0, src.size());
    } else {
        if (!idat)
            return {};
        run = fRunOf(*place, metaBox->start + idat->payload, metaBox->start + idat->end);
    }
    if (!run)
        return {};
    // The item: the offset of the TIFF header from the end of this 4-byte field, then the block.
    const auto [start, length] = *run;
    const unsigned char* h = length >= 4 ? src.read(start, 4) : nullptr;
    if (!h)
        return {};
    const uint64_t skip = fBe32(h);
    if (skip > length - 4)
        return {};
    return {fTiffAt(src, start + 4 + skip, start + length)};
}

// PNG: the 8-byte signature, then chunks: length(4, big-endian) type(4) data crc(4).
ContainerExif fPngExif(ExifSource& src)
{
    uint64_t pos = 8;
    for (uint64_t i = 0; i < kMaxChunks && src.contains(pos, 8); ++i) {
        const unsigned char* p = src.read(pos, 8);
        if (!p)
            return {};
        const uint64_t length = fBe32(p);
        const uint32_t type = fBe32(p + 4);
        if (length > 0x7FFFFFFFu || !src.contains(pos + 8, length))
            return {};
        if (type == fFourCc("eXIf"))
            return {fTiffAt(src, pos + 8, pos + 8 + length)};
        if (type == fFourCc("IEND"))
            return {};
        pos += 12 + length;
    }
    return {};
}

// WebP: "RIFF", size(4, little-endian), "WEBP", then chunks: type(4) size(4, little-endian) data,
// padded to an even length.
ContainerExif fWebPExif(ExifSource& src)
{
    const unsigned char* r = src.read(4, 4);
    if (!r)
        return {};
    const uint64_t end = std::min<uint64_t>(src.size(), 8 + uint64_t(fLe32(r)));
    uint64_t pos = 12;
    for (uint64_t i = 0; i < kMaxChunks && pos <= end && end - pos >= 8; ++i) {
        const unsigned char* p = src.read(pos, 8);
        if (!p)
            return {};
        const uint32_t type = fBe32(p);
        const uint64_t length = fLe32(p + 4);
        if (length > end - pos - 8)
            return {};
        if (type == fFourCc("EXIF"))
            return {fTiffAt(src, pos + 8, pos + 8 + length)};
        pos += 8 + length + (length & 1);
    }
    return {};
}

} // namespace

std::optional<IsoBox> fBoxAt(std::string_view bytes, uint64_t pos, uint64_t limit)
{
    limit = std::min<uint64_t>(limit, bytes.size());
    if (pos >= limit)
        return std::nullopt;
    return fHeader(reinterpret_cast<const unsigned char*>(bytes.data()) + pos, limit - pos, pos, limit);
}

Container fContainerKind(ExifSource& src)
{
    const uint64_t n = std::min<uint64_t>(src.size(), 12);
    const unsigned char* p = src.read(0, n);
    if (!p)
        return Container::None;
    if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1A\n", 8) == 0)
        return Container::Png;
    if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WEBP", 4) == 0)
        return Container::WebP;
    if (n < 12 || std::memcmp(p + 4, "ftyp", 4) != 0)
        return Container::None;
    // ftyp: major brand(4) minor version(4) compatible brands(4 each).
    const uint64_t declared = fBe32(p) == 0 ? src.size() : fBe32(p); // 0: to the end of the file
    const uint64_t size = std::min<uint64_t>(declared, std::min<uint64_t>(src.size(), 1024));
    if (size < 12)
        return Container::None;
    const unsigned char* f = src.read(0, size);
    if (!f)
        return Container::None;
    for (uint64_t at = 8; at + 4 <= size; at += at == 8 ? 8 : 4)
        if (fHeifBrand(fBe32(f + at)))
            return Container::Heif;
    return Container::None;
}

ContainerExif fFindContainerExif(ExifSource& src, Container kind)
{
    switch (kind) {
    case Container::Heif:
        return fHeifExif(src);
    case Container::Png:
        return fPngExif(src);
    case Container::WebP:
        return fWebPExif(src);
    case Container::None:
        break;
    }
    return {};
}

} // namespace mdlExif::detail
