// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContainerBuilder.h"

#include <algorithm>
#include <cstring>

namespace heifbuild {

// The braces pick string's initializer_list constructor, so zero bytes are kept and the result is
// two bytes long for any v. Bits above the low 16 are dropped: 0x10203 gives 02 03.
std::string fBe16(uint32_t v)
{
    return {char(v >> 8 & 0xFF), char(v & 0xFF)};
}

std::string fBe32(uint32_t v)
{
    return {char(v >> 24 & 0xFF), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}

namespace {

std::string fLe32(uint32_t v)
{
    return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

std::string fLe24(uint32_t v)
{
    return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF)};
}

// Big-endian read. Past the end it gives 0, which fChildren takes as a size below 8 and so as the
// end of the list.
uint32_t fRead32(std::string_view s, size_t at)
{
    if (at + 4 > s.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t fRead16(std::string_view s, size_t at)
{
    if (at + 2 > s.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}

// Big-endian field of n bytes, for iloc, whose field widths are set in the file. With n = 0
// nothing is read and the value is 0, which is what an absent base offset means.
uint64_t fReadN(std::string_view s, size_t at, unsigned n)
{
    uint64_t v = 0;
    for (unsigned i = 0; i < n && at + i < s.size(); ++i)
        v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

// The boxes in s[from, to): type and (start, end) of each; 32-bit sizes only, as the builder and the
// encoders the tests use write them.
struct Span {
    std::string type;
    // Offsets count from the start of the string given to fChildren, not from its parent box.
    // payload is start + 8, just behind size and type; a full box still has its version and flags
    // there. end is one past the last byte.
    size_t start = 0, payload = 0, end = 0;
};
std::vector<Span> fChildren(std::string_view s, size_t from, size_t to)
{
    std::vector<Span> v;
    for (size_t at = from; at + 8 <= to;) {
        const uint32_t size = fRead32(s, at);
        // A box has at least its 8 header bytes, so this also stops at sizes 0 and 1, and at moves
        // forward on each turn. A box reaching beyond its parent ends the walk too; the boxes
        // found before it are returned.
        if (size < 8 || at + size > to)
            break;
        v.push_back({std::string(s.substr(at + 4, 4)), at, at + 8, at + size});
        at += size;
    }
    return v;
}

// The first box of that type, or nullptr. The pointer is into v, so v must outlive it and stay
// unchanged; fPrimaryParts keeps its lists in named locals for this.
const Span* fFind(const std::vector<Span>& v, std::string_view type)
{
    for (const Span& b : v)
        if (b.type == type)
            return &b;
    return nullptr;
}

// The CRC-32 that PNG uses, bit by bit with the reflected polynomial. 0u - (crc & 1u) is all ones
// when the low bit is set and zero otherwise, so it switches the XOR without a branch. "123456789"
// gives 0xCBF43926.
uint32_t fCrc32(std::string_view bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

std::string fPngChunk(std::string_view type, std::string_view data)
{
    // The CRC covers type and data but not the length, hence body is put together first.
    std::string body = std::string(type) + std::string(data);
    return fBe32(uint32_t(data.size())) + body + fBe32(fCrc32(body));
}

std::string fRiffChunk(std::string_view type, std::string_view data)
{
    std::string c = std::string(type) + fLe32(uint32_t(data.size())) + std::string(data);
    // RIFF chunks start at even offsets. The pad byte is not counted in the length: 3 bytes of
    // data give a length field of 3 and a chunk of 12 bytes.
    if (data.size() % 2)
        c += '\0';
    return c;
}

} // namespace

std::string fBox(std::string_view type, std::string_view payload)
{
    // The size counts its own 8 header bytes: a payload of 8 bytes gives 16.
    return fBe32(uint32_t(8 + payload.size())) + std::string(type) + std::string(payload);
}

std::string fFullBox(std::string_view type, uint8_t version, uint32_t flags, std::string_view payload)
{
    // substr(1) drops the top byte of the four, leaving the 24 bits that flags has in a full box.
    return fBox(type, std::string(1, char(version)) + fBe32(flags).substr(1) + std::string(payload));
}

std::string fIspe(uint32_t width, uint32_t height)
{
    return fFullBox("ispe", 0, 0, fBe32(width) + fBe32(height));
}

std::string fIrot(int quarterTurnsAnticlockwise)
{
    // The mask keeps the turn within 0..3: 4 becomes 0 and -1 becomes 3.
    return fBox("irot", std::string(1, char(quarterTurnsAnticlockwise & 3)));
}

std::string fImir(int axis)
{
    return fBox("imir", std::string(1, char(axis & 1)));
}

std::string fClap(uint32_t width, uint32_t height)
{
    // Numerator and denominator of the width, the height, the horizontal offset and the vertical
    // offset. The offsets are from the centre, so 0/1 twice keeps the aperture centred.
    return fBox("clap",
        fBe32(width) + fBe32(1) + fBe32(height) + fBe32(1) + fBe32(0) + fBe32(1) + fBe32(0) + fBe32(1));
}

// rows and columns must be 1..256 to fit a byte as n - 1, and width and height at most 65535: 2
// rows of 3 columns are written as 01 02.
std::string fGridPayload(int rows, int columns, uint32_t width, uint32_t height)
{
    // version 0, flags 0 (16-bit sizes), rows - 1, columns - 1, output width, output height.
    return std::string(1, '\0') + std::string(1, '\0') + char(rows - 1) + char(columns - 1) + fBe16(width)
        + fBe16(height);
}

std::string fExifPayload(std::string_view tiff, uint32_t skip)
{
    std::string s = fBe32(skip);
    // The length 6 is given because the literal holds zero bytes, at which a plain C string would
    // end.
    if (skip == 6)
        s += std::string("Exif\0\0", 6);
    else
        s += std::string(skip, '\0');
    return s + std::string(tiff);
}

// Lays out the item data first, noting where each extent lands, then writes the meta box from
// those notes. Brands, item types and reference types must be four characters, as they are written
// without a check.
std::string fBuildHeif(const Heif& h)
{
    std::string ftyp = h.brand + fBe32(0);
    for (const std::string& b : h.compatible)
        ftyp += b;
    ftyp = fBox("ftyp", ftyp);

    // The extents of each item: inside idat or mdat, offsets relative to the start of either.
    struct Placed {
        std::vector<std::pair<uint32_t, uint32_t>> extents; // offset, length
    };
    std::vector<Placed> placed(h.items.size());
    std::string idat, mdat;
    for (size_t i = 0; i < h.items.size(); ++i) {
        const Item& it = h.items[i];
        std::string& into = it.inIdat ? idat : mdat;
        const int n = std::max(1, it.extents);
        // Rounded up, so that n parts cover all the data: 10 bytes in 3 extents make parts of 4, 4
        // and 2.
        const size_t part = (it.data.size() + size_t(n) - 1) / size_t(n);
        for (int k = 0; k < n; ++k) {
            // Rounding up can use the data up early: 5 bytes in 4 extents give 2, 2, 1 and 0. For
            // the last, k * part is 6; the clamp to 5 keeps substr from throwing.
            const size_t from = std::min(it.data.size(), size_t(k) * part);
            const size_t len = std::min(part, it.data.size() - from);
            // The gap goes in before the offset is noted, so the extent points at its data and not
            // at the filler.
            if (k > 0)
                into += std::string(it.gap, '\0');
            placed[i].extents.push_back({uint32_t(into.size()), uint32_t(len)});
            into += it.data.substr(from, len);
        }
    }

    auto fMeta = [&](uint32_t mdatStart) {
        std::string hdlr
            = fFullBox("hdlr", 0, 0, fBe32(0) + "pict" + std::string(12, '\0') + std::string(1, '\0'));
        std::string pitm = fFullBox("pitm", 0, 0, fBe16(h.primary));
        std::string infes;
        for (const Item& it : h.items) {
            // infe has 16-bit ids in version 2 and 32-bit ids in version 3. pitm, iref and ipma
            // below are version 0 with 16-bit ids, so ids must stay below 65536 in either case.
            const std::string id = h.infeVersion >= 3 ? fBe32(it.id) : fBe16(it.id);
            infes += fFullBox("infe", uint8_t(h.infeVersion), it.hidden ? 1 : 0,
                id + fBe16(0) + it.type + std::string(1, '\0'));
        }
        std::string iinf = fFullBox("iinf", 0, 0, fBe16(uint32_t(h.items.size())) + infes);
        std::string refs;
        for (const Reference& r : h.references) {
            std::string body = fBe16(r.from) + fBe16(uint32_t(r.to.size()));
            for (const uint32_t t : r.to)
                body += fBe16(t);
            refs += fBox(r.type, body);
        }
        std::string iref = h.references.empty() ? std::string() : fFullBox("iref", 0, 0, refs);
        std::string ipco;
        for (const std::string& p : h.properties)
            ipco += p;
        std::string ipma;
        uint32_t withProps = 0;
        for (const Item& it : h.items) {
            // An item without properties gets no entry, and withProps counts the entries written,
            // which is the number ipma must start with.
            if (it.properties.empty())
                continue;
            ++withProps;
            ipma += fBe16(it.id) + char(it.properties.size());
            for (const uint16_t p : it.properties)
                ipma += char(0x80 | (p & 0x7F));
        }
        std::string iprp = fBox("iprp", fBox("ipco", ipco) + fFullBox("ipma", 0, 0, fBe32(withProps) + ipma));
        // Field widths as nibbles: offsets 4 bytes and lengths 4 bytes, then no base offset and no
        // extent index.
        std::string iloc = std::string(1, '\x44') + std::string(1, '\0');
        iloc += h.ilocVersion < 2 ? fBe16(uint32_t(h.items.size())) : fBe32(uint32_t(h.items.size()));
        for (size_t i = 0; i < h.items.size(); ++i) {
            const Item& it = h.items[i];
            iloc += h.ilocVersion < 2 ? fBe16(it.id) : fBe32(it.id);
            // The construction method field exists from version 1 on, so an item with inIdat set
            // needs ilocVersion 1 or 2.
            if (h.ilocVersion >= 1)
                iloc += fBe16(it.inIdat ? 1 : 0);
            iloc += fBe16(0); // data reference: this file
            iloc += fBe16(uint32_t(placed[i].extents.size()));
            // An idat offset stays relative to idat's data; an mdat offset becomes a position in
            // the file.
            for (const auto& [off, len] : placed[i].extents)
                iloc += fBe32(it.inIdat ? off : mdatStart + off) + fBe32(len);
        }
        std::string ilocBox = fFullBox("iloc", uint8_t(h.ilocVersion), 0, iloc);
        std::string idatBox = idat.empty() ? std::string() : fBox("idat", idat);
        return fFullBox("meta", 0, 0, hdlr + pitm + iinf + iref + iprp + idatBox + ilocBox);
    };
    // The meta box's size does not depend on the offsets it holds: build it once to learn where mdat's
    // data begins, then with the real offsets.
    const uint32_t mdatStart = uint32_t(ftyp.size() + fMeta(0).size() + 8);
    // mdatStart holds for just this order of boxes: ftyp, meta, then the 8 header bytes of mdat. A
    // box put between them must be added to that sum.
    return ftyp + fMeta(mdatStart) + fBox("mdat", mdat);
}

// Goes from item to bytes to properties: iinf picks the coded item, iloc gives its extents, ipma
// its property boxes. Gives nullopt when a needed box, the coded data or the configuration is not
// found; width and height stay 0 without an ispe.
std::optional<ImageParts> fPrimaryParts(std::string_view s)
{
    const auto top = fChildren(s, 0, s.size());
    const Span* meta = fFind(top, "meta");
    if (!meta)
        return std::nullopt;
    // meta is a full box: its children begin behind 4 bytes of version and flags.
    const auto boxes = fChildren(s, meta->payload + 4, meta->end);
    const Span *pitm = fFind(boxes, "pitm"), *iinf = fFind(boxes, "iinf"), *iloc = fFind(boxes, "iloc"),
               *iprp = fFind(boxes, "iprp");
    if (!pitm || !iinf || !iloc || !iprp)
        return std::nullopt;
    const bool pitmWide = s[pitm->payload] != 0;
    uint32_t primary = pitmWide ? fRead32(s, pitm->payload + 4) : fRead16(s, pitm->payload + 4);
    ImageParts parts;
    const bool iinfWide = s[iinf->payload] != 0;
    // A primary image derived from another (a small picture padded into a grid of one tile): the
    // first coded image stands for it.
    uint32_t coded = 0;
    for (const Span& infe : fChildren(s, iinf->payload + 4 + (iinfWide ? 4 : 2), iinf->end)) {
        const int v = s[infe.payload];
        const size_t at = infe.payload + 4;
        const uint32_t id = v == 2 ? fRead16(s, at) : fRead32(s, at);
        // The type follows the id (2 or 4 bytes) and a 2-byte protection index.
        const std::string type(s.substr(at + (v == 2 ? 4 : 6), 4));
        // The first coded image is taken, and replaced if the primary itself turns up as one. With
        // hvc1 items 1 and 2, primary 2 ends as 2; a grid as primary 3 ends as 1.
        if ((type == "hvc1" || type == "av01") && (coded == 0 || id == primary)) {
            coded = id;
            parts.itemType = type;
        }
    }
    primary = coded;
    // iloc: the primary item's extents, in the file (construction method 0).
    {
        const int v = s[iloc->payload];
        size_t at = iloc->payload + 4;
        // The widths that fBuildHeif writes as 44 00 read here as 4, 4, 0 and 0.
        const unsigned offSize = unsigned(uint8_t(s[at]) >> 4), lenSize = unsigned(uint8_t(s[at]) & 15);
        const unsigned baseSize = unsigned(uint8_t(s[at + 1]) >> 4);
        const unsigned indexSize = v >= 1 ? unsigned(uint8_t(s[at + 1]) & 15) : 0;
        at += 2;
        const uint32_t count = v < 2 ? fRead16(s, at) : fRead32(s, at);
        at += v < 2 ? 2 : 4;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t id = v < 2 ? fRead16(s, at) : fRead32(s, at);
            at += v < 2 ? 2 : 4;
            // Steps over the construction method, then over the data reference index, which each
            // version has.
            if (v >= 1)
                at += 2;
            at += 2;
            const uint64_t base = fReadN(s, at, baseSize);
            at += baseSize;
            const uint32_t extents = fRead16(s, at);
            at += 2;
            // Entries vary in length, so those of other items are walked as well to reach the next
            // one. The primary's extents are joined in the order listed; one that ends beyond the
            // file is left out.
            for (uint32_t k = 0; k < extents; ++k) {
                at += indexSize;
                const uint64_t off = fReadN(s, at, offSize);
                at += offSize;
                const uint64_t len = fReadN(s, at, lenSize);
                at += lenSize;
                if (id == primary && base + off + len <= s.size())
                    parts.coded += s.substr(size_t(base + off), size_t(len));
            }
        }
    }
    const auto prp = fChildren(s, iprp->payload, iprp->end);
    const Span *ipco = fFind(prp, "ipco"), *ipma = fFind(prp, "ipma");
    if (!ipco || !ipma)
        return std::nullopt;
    const auto props = fChildren(s, ipco->payload, ipco->end);
    // Flag bit 0 of ipma selects 2-byte associations, with a 15-bit index under the essential bit.
    const bool wideIndex = (fRead32(s, ipma->payload) & 1) != 0;
    const int ipmaV = s[ipma->payload];
    size_t at = ipma->payload + 4;
    const uint32_t entries = fRead32(s, at);
    at += 4;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t id = ipmaV < 1 ? fRead16(s, at) : fRead32(s, at);
        at += ipmaV < 1 ? 2 : 4;
        const unsigned n = uint8_t(s[at++]);
        for (unsigned k = 0; k < n; ++k) {
            const uint32_t index = wideIndex ? (fRead16(s, at) & 0x7FFF) : (uint8_t(s[at]) & 0x7F);
            at += wideIndex ? 2 : 1;
            // Index 0 means no property, and the rest count from 1. at has already moved on, so
            // skipping here keeps the walk in step.
            if (id != primary || index == 0 || index > props.size())
                continue;
            const Span& p = props[index - 1];
            if (p.type == "hvcC" || p.type == "av1C") {
                // The whole box with its header, so it can go into Heif::properties as it is.
                parts.configuration = std::string(s.substr(p.start, p.end - p.start));
            } else if (p.type == "ispe") {
                parts.width = fRead32(s, p.payload + 4);
                parts.height = fRead32(s, p.payload + 8);
            }
        }
    }
    if (parts.coded.empty() || parts.configuration.empty())
        return std::nullopt;
    return parts;
}

std::string fPngWithExif(std::string_view png, std::string_view tiff)
{
    const std::string chunk = fPngChunk("eXIf", tiff);
    if (png.empty()) {
        // A picture of 1 x 1: 8 bits per sample, colour type 2 (RGB), then compression, filter and
        // interlace methods of 0.
        const std::string ihdr = fBe32(1) + fBe32(1) + std::string("\x08\x02\0\0\0", 5);
        return std::string("\x89PNG\r\n\x1A\n", 8) + fPngChunk("IHDR", ihdr) + chunk + fPngChunk("IEND", {});
    }
    // Signature(8), IHDR: length(4) type(4) 13 bytes crc(4).
    const size_t after = 8 + 12 + fRead32(png, 8);
    // With the usual 13 bytes of IHDR, after is 8 + 12 + 13 = 33. Bytes behind it are copied
    // unchanged.
    return std::string(png.substr(0, after)) + chunk + std::string(png.substr(after));
}

std::string fWebPWithExif(std::string_view webp, std::string_view tiff, uint32_t width, uint32_t height)
{
    std::string chunks;
    char flags = 0x08;
    if (webp.size() > 12) {
        // Chunks start at 12, behind "RIFF", the size and "WEBP".
        for (size_t at = 12; at + 8 <= webp.size();) {
            const auto* p = reinterpret_cast<const unsigned char*>(webp.data() + at + 4);
            const uint32_t len
                = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            const std::string type(webp.substr(at, 4));
            // Header, data and pad byte: a len of 5 takes 14 bytes.
            const size_t whole = 8 + len + (len & 1);
            // The old VP8X is not copied, since a new one is written in front; its flags are
            // merged into the new one's. The min lets a last chunk without its pad byte, or cut
            // short, be copied as far as it goes.
            if (type != "VP8X")
                chunks += webp.substr(at, std::min(whole, webp.size() - at));
            else if (at + 8 < webp.size())
                flags = char(flags | webp[at + 8]); // keep what it said (alpha, ICC profile)
            at += whole;
        }
    }
    // VP8X: flags (EXIF is 0x08), 3 reserved bytes, canvas width - 1 and height - 1 in 24 bits each.
    const std::string vp8x
        = std::string(1, flags) + std::string(3, '\0') + fLe24(width - 1) + fLe24(height - 1);
    const std::string body = "WEBP" + fRiffChunk("VP8X", vp8x) + chunks + fRiffChunk("EXIF", tiff);
    // The RIFF size counts from "WEBP" on, so it is the file's size less 8.
    return "RIFF" + fLe32(uint32_t(body.size())) + body;
}

} // namespace heifbuild
