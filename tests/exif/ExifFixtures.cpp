// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExifFixtures.h"

#include "support/ContainerBuilder.h"
#include "support/ExifBuilder.h"

namespace exiftest {

using namespace exifbuild;

namespace {

const std::string kNoExif = "No EXIF data found";
const std::string kApp1NotExif = "APP1 marker found, but doesn't contain EXIF data";
const std::string kUnrecognised = "Unrecognised image format";
const std::string kNotTiff = "File is not TIFF format";

// Leading space included: the suffix of the fixtures' names.
std::string fOrder(bool intel)
{
    return intel ? " II" : " MM";
}

std::string fTwoEntryTiff(bool intel)
{
    Tiff t {.intel = intel};
    t.chain = {Ifd {{fAscii(0x010F, "Maker"), fShort(0x0112, {6})}}};
    return fBuildTiff(t).bytes;
}

// A HEIF file: a stand-in coded image (item 1) and the Exif item (item 2) describing it.
heifbuild::Heif fHeif(const std::string& tiff)
{
    using namespace heifbuild;
    Heif h;
    h.properties = {fIspe(64, 48)};
    h.items = {{.id = 1, .type = "hvc1", .data = std::string(40, '\x11'), .properties = {1}},
        {.id = 2, .type = "Exif", .data = fExifPayload(tiff)}};
    h.references = {{"cdsc", 2, {1}}};
    return h;
}

std::string fCameraTiffBytes(bool intel)
{
    return fBuildTiff(fCameraTiff({.intel = intel, .orientation = 6})).bytes;
}

// The first top-level box of this type in a built file: where its 4-byte size field is.
size_t fBoxPos(const std::string& file, std::string_view type)
{
    return file.find(type) - 4;
}

} // namespace

std::vector<BadInput> fBadInputs()
{
    std::vector<BadInput> v;
    v.push_back({"empty file", "", kUnrecognised, {}, 0});
    v.push_back({"one byte", "\xFF", kUnrecognised, {}, 0});
    v.push_back({"FF D8 alone", "\xFF\xD8", kNoExif, {}, 0});
    v.push_back({"IM header", "IM\x2A\0\x08\0\0\0", kUnrecognised, {}, 0});
    v.push_back({"BigTIFF II+", std::string("II\x2B\0\x08\0\0\0\0\0\0\0\0\0\0\0", 16), kNotTiff, {}, 0});
    v.push_back({"TIFF header cut short", std::string("MM\0\x2A\0\0", 6), kNotTiff, {}, 0});
    for (const uint32_t len : {0u, 1u, 2u, 0xFFFFu}) {
        std::string s = "\xFF\xD8\xFF\xE1";
        s += static_cast<char>(len >> 8);
        s += static_cast<char>(len & 0xFF);
        s += "XMP data follows";
        v.push_back({"APP1 length " + std::to_string(len), s, kApp1NotExif, {}, 0});
    }
    {
        // A truncated EXIF segment whose length claims more than the file holds is still read.
        std::string s = fJpeg(fTwoEntryTiff(true), {}, "\xFF\xD9");
        s[4] = '\xFF';
        s[5] = '\xFF';
        v.push_back({"EXIF APP1 length past the end", s, "", true, 2});
    }
    for (const bool intel : {true, false}) {
        const std::string o = fOrder(intel);
        for (const uint32_t off : {0u, 0xFFFFFFF8u, 0xFFFFFFFFu}) {
            Tiff t {.intel = intel, .ifd0Offset = off};
            t.chain = {Ifd {{fAscii(0x010F, "Maker")}}};
            v.push_back({"IFD0 offset " + std::to_string(off) + o, fBuildTiff(t).bytes, "", false, {}});
        }
        {
            Tiff t {.intel = intel};
            t.chain = {Ifd {.entries = {fShort(0x0112, {6})}, .declaredCount = 0xFFFF}};
            std::string b = fBuildTiff(t).bytes;
            v.push_back({"IFD count 0xFFFF with one entry" + o, b, "", false, 1});
        }
        {
            // Loops of the main chain: IFD0 to itself, IFD1 back to IFD0, IFD1 to itself.
            Tiff t {.intel = intel};
            t.chain = {Ifd {{fShort(0x0112, {1})}}, Ifd {{fShort(0x0103, {6})}}};
            const Built b = fBuildTiff(t);
            std::string s = b.bytes;
            fPut32(s, b.fNextField(0), b.ifdOffsets[0], intel);
            v.push_back({"IFD0 next to itself" + o, s, "", false, 1});
            s = b.bytes;
            fPut32(s, b.fNextField(1), b.ifdOffsets[0], intel);
            v.push_back({"IFD1 next to IFD0" + o, s, "", false, 2});
            s = b.bytes;
            fPut32(s, b.fNextField(1), b.ifdOffsets[1], intel);
            v.push_back({"IFD1 next to itself" + o, s, "", false, 2});
        }
        {
            // EXIF pointers to a directory read before: from IFD0 to IFD0, from IFD1 to IFD1 and to
            // IFD0. A sub-directory's own pointers are never followed, so none of them can loop: the
            // directory is read once more and the walk goes on with the main chain.
            Tiff t {.intel = intel};
            t.chain = {Ifd {{fShort(0x0112, {1}), fRaw(0x8769, 4, 1, 8)}}};
            v.push_back({"EXIF pointer to its own IFD" + o, fBuildTiff(t).bytes, "", true, 4});
            t.chain = {Ifd {{fShort(0x0112, {1})}}, Ifd {{fShort(0x0103, {6}), fLong(0x8769, {0})}}};
            const Built b = fBuildTiff(t);
            std::string s = b.bytes;
            const size_t field = b.ifdOffsets[1] + 2 + 12 + 8;
            fPut32(s, field, b.ifdOffsets[1], intel);
            v.push_back({"IFD1 EXIF pointer to IFD1" + o, s, "", true, 5});
            s = b.bytes;
            fPut32(s, field, b.ifdOffsets[0], intel);
            v.push_back({"IFD1 EXIF pointer to IFD0" + o, s, "", true, 4});
        }
        {
            // IFD0 and IFD1 sharing one EXIF sub-directory, and an EXIF pointer equal to IFD1's offset:
            // both read in full.
            Tiff t {.intel = intel};
            t.chain = {Ifd {{fShort(0x0112, {1})}}, Ifd {{fShort(0x0103, {6}), fLong(0x8769, {0})}}};
            t.exif = Ifd {{fAscii(0x9003, "2009:07:15 18:30:00")}};
            const Built b = fBuildTiff(t);
            std::string s = b.bytes;
            fPut32(s, b.ifdOffsets[1] + 2 + 12 + 8, b.exifOffset, intel);
            v.push_back({"IFD0 and IFD1 share their EXIF directory" + o, s, "", true, 6});
            Tiff p {.intel = intel};
            p.chain = {Ifd {{fShort(0x0112, {1}), fLong(0x8769, {0})}}, Ifd {{fShort(0x0103, {6})}}};
            const Built c = fBuildTiff(p);
            s = c.bytes;
            fPut32(s, c.ifdOffsets[0] + 2 + 12 + 8, c.ifdOffsets[1], intel);
            v.push_back({"EXIF pointer equal to IFD1's offset" + o, s, "", true, 4});
        }
        {
            Tiff t {.intel = intel};
            t.chain = {Ifd {{fShort(0x0112, {1}), fAscii(0x8769, "abcdefgh")}}};
            v.push_back({"EXIF pointer of type ASCII" + o, fBuildTiff(t).bytes, "", false, 1});
            t.chain = {Ifd {{fShort(0x0112, {1}), fRaw(0x8769, 4, 0, 0)}}};
            v.push_back({"EXIF pointer of count 0" + o, fBuildTiff(t).bytes, "", true, 2});
            // Types with no decoded value give an empty pointer: 0, not followed, and the walk goes on
            // to IFD1. The field itself (8, IFD0's own offset) would loop if it were followed.
            for (const uint16_t type : {13, 11, 12, 0, 16}) {
                t.chain
                    = {Ifd {{fShort(0x0112, {8}), fRaw(0x8769, type, 1, 8)}}, Ifd {{fShort(0x0103, {6})}}};
                v.push_back(
                    {"EXIF pointer of type " + std::to_string(type) + o, fBuildTiff(t).bytes, "", true, 3});
            }
            t.chain = {Ifd {{fShort(0x0112, {1}), fRational(0x8769, {{26, 1}})}}};
            v.push_back({"EXIF pointer of type RATIONAL" + o, fBuildTiff(t).bytes, "", false, 1});
            t.chain = {Ifd {{fShort(0x0112, {1}), fUndefined(0x8769, "12a4")}}};
            v.push_back({"EXIF pointer of letters" + o, fBuildTiff(t).bytes, "", false, 1});
            {
                // Digits that spell the sub-directory's offset are followed like the number itself.
                Tiff d {.intel = intel};
                d.chain = {Ifd {{fShort(0x0112, {1})}}};
                d.exif = Ifd {{fUndefined(0x9000, "0230")}};
                const Built b = fBuildTiff(d);
                std::string s = b.bytes;
                const std::string digits = std::to_string(b.exifOffset); // a few dozen bytes in
                const size_t entry = b.ifdOffsets[0] + 2 + 12; // entries go in tag order: 8769 after 0112
                fPut16(s, entry + 2, 7, intel);
                fPut32(s, entry + 4, 4, intel);
                s.replace(entry + 8, 4, std::string(4 - digits.size(), '0') + digits);
                v.push_back({"EXIF pointer of decimal digits" + o, s, "", true, 3});
            }
        }
        {
            // Byte sizes that wrap 32 bits: 0x40000001 LONGs and 0x20000001 RATIONALs are 4 (or 8) bytes
            // modulo 2^32.
            Tiff t {.intel = intel};
            t.chain = {Ifd {{fShort(0x0112, {1}), fRaw(0x0111, 4, 0x40000001u, 8)}}};
            v.push_back({"LONG count wrapping 32 bits" + o, fBuildTiff(t).bytes, "", false, 1});
            t.chain = {Ifd {{fShort(0x0112, {1}), fRaw(0x011A, 5, 0x20000001u, 0xFFFFFFFCu)}}};
            v.push_back({"RATIONAL offset wrapping 32 bits" + o, fBuildTiff(t).bytes, "", false, 1});
            t.chain = {Ifd {{fShort(0x0112, {1}), fRaw(0x010F, 2, 200, 0x1000)}}};
            v.push_back({"ASCII value past the end" + o, fBuildTiff(t).bytes, "", false, 1});
            t.chain = {Ifd {{fShort(0x0112, {1}), fRational(0x011A, {{72, 1}})}}};
            std::string s = fBuildTiff(t).bytes;
            s.resize(s.size() - 4);
            v.push_back({"RATIONAL cut by the end of the file" + o, s, "", false, 1});
        }
        {
            Tiff t {.intel = intel};
            t.chain = {Ifd {{fRaw(0x0001, 0, 1, 0), fRaw(0x0002, 13, 1, 0), fRaw(0x0003, 16, 4, 0),
                fRaw(0x0004, 0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu), fRational(0x829A, {{1, 0}}),
                fRational(0x829D, {{0, 0}}, 10)}}};
            v.push_back({"unknown types and zero denominators" + o, fBuildTiff(t).bytes, "", true, 6});
        }
        {
            Tiff t {.intel = intel};
            t.chain = {
                Ifd {{fAscii(0x010F, "no terminating NUL", false), fAscii(0x0110, std::string("in\0ner", 6)),
                    fAscii(0x0132, "0000:00:00 00:00:00"), fAscii(0x0131, "                   ")}}};
            t.exif = Ifd {{fAscii(0x9003, "2009:13:15 18:30:00"), fAscii(0x9004, "2009:02:31 18:30:00"),
                fAscii(0x9000, "\xC3\xA9t\xE9"), fAscii(0x9003, "\xB2\xB0\xB0\x39:07:15 18:30:00")}};
            v.push_back({"odd ASCII and impossible dates" + o, fBuildTiff(t).bytes, "", true, 9});
        }
        {
            // 20,000 empty IFDs, each pointing to the next.
            Tiff t {.intel = intel};
            t.chain.resize(20000);
            t.chain.back().entries.push_back(fShort(0x0112, {3}));
            v.push_back({"20000 chained empty IFDs" + o, fBuildTiff(t).bytes, "", true, 1});
        }
        {
            // 4,000 entries whose values each claim 2 GB.
            Tiff t {.intel = intel};
            Ifd ifd;
            for (int k = 0; k < 4000; ++k)
                ifd.entries.push_back(fRaw(0x927C, 7, 0x80000000u, 8));
            t.chain = {ifd};
            v.push_back({"4000 entries claiming 2 GB" + o, fBuildTiff(t).bytes, "", false, 0});
        }
    }
    for (auto& c : fContainerFaults())
        v.push_back(std::move(c));
    return v;
}

std::vector<BadInput> fContainerFaults()
{
    using namespace heifbuild;
    const std::string tiff = fCameraTiffBytes(true);
    std::vector<BadInput> v;
    {
        Heif h = fHeif(tiff);
        h.items.pop_back();
        h.references.clear();
        v.push_back({"HEIF without an Exif item", fBuildHeif(h), kNoExif, {}, 0});
    }
    v.push_back({"HEIF ftyp alone", fBox("ftyp", "heic" + fBe32(0) + "mif1"), kNoExif, {}, 0});
    v.push_back({"video ftyp", fBox("ftyp", "isom" + fBe32(0) + "isomavc1") + fBox("mdat", "x"),
        kUnrecognised, {}, 0});
    const std::string good = fBuildHeif(fHeif(tiff));
    {
        std::string s = good;
        const size_t meta = fBoxPos(s, "meta");
        fPut32(s, meta, 0x7FFFFFF0u, false);
        v.push_back({"HEIF meta longer than the file", s, kNoExif, {}, 0});
        fPut32(s, meta, 4, false);
        v.push_back({"HEIF meta shorter than its header", s, kNoExif, {}, 0});
        fPut32(s, meta, 1, false); // a 64-bit size follows: here the meta's own version and hdlr
        v.push_back({"HEIF meta with a 64-bit size past the end", s, kNoExif, {}, 0});
        fPut32(s, fBoxPos(s, "ftyp"), 0, false); // the first box takes the whole file
        v.push_back({"HEIF ftyp running to the end", s, kNoExif, {}, 0});
    }
    {
        // The meta box written with a 64-bit size: read as any other (the Exif item in idat, so that
        // the 8 bytes more move nothing it points to).
        Heif h = fHeif(tiff);
        h.items[1].inIdat = true;
        std::string s = fBuildHeif(h);
        const size_t meta = fBoxPos(s, "meta");
        const uint32_t size = uint32_t(static_cast<unsigned char>(s[meta + 2])) << 8
            | static_cast<unsigned char>(s[meta + 3]);
        s.replace(meta, 8, fBe32(1) + "meta" + fBe32(0) + fBe32(size + 8));
        v.push_back({"HEIF meta with a 64-bit size", s, "", true, {}});
    }
    {
        // The meta box of size 0 runs to the end of the file, mdat and all.
        std::string s = good;
        fPut32(s, fBoxPos(s, "meta"), 0, false);
        v.push_back({"HEIF meta running to the end", s, "", true, {}});
    }
    {
        std::string s = good;
        const size_t iloc = s.find("iloc");
        // iloc v1: version(1) flags(3) sizes(2) count(2), then item 1 id(2) method(2) ref(2) n(2)
        // offset(4) length(4), then item 2.
        const size_t item2 = iloc + 4 + 8 + 16 + 8;
        fPut32(s, item2, 0xFFFFFF00u, false);
        v.push_back({"HEIF Exif extent past the end", s, kNoExif, {}, 0});
        s = good;
        fPut32(s, item2 + 4, 0xFFFFFFF0u, false);
        v.push_back({"HEIF Exif extent longer than the file", s, kNoExif, {}, 0});
        s = good;
        fPut16(s, iloc + 4 + 6, 0xFFFF, false);
        v.push_back({"HEIF iloc counting 65535 items", s, "", true, {}});
        s = good;
        fPut16(s, iloc + 4 + 8 + 6, 0xFFFF, false); // item 1 claims 65535 extents
        v.push_back({"HEIF iloc extents past the box", s, kNoExif, {}, 0});
        s = good;
        s[iloc + 8] = 0x34; // 3-byte offsets: no such size
        v.push_back({"HEIF iloc offset size 3", s, kNoExif, {}, 0});
        s = good;
        fPut32(s, fBoxPos(s, "iinf") + 14, 0xFFFFFFFFu, false); // first infe's size
        v.push_back({"HEIF infe longer than iinf", s, kNoExif, {}, 0});
    }
    {
        Heif h = fHeif(tiff);
        h.items[1].data = fBe32(0xFFFFFFF0u) + tiff;
        v.push_back({"HEIF Exif header offset past the item", fBuildHeif(h), kNoExif, {}, 0});
        h.items[1].data = fBe32(0) + "Exif" + tiff;
        v.push_back({"HEIF Exif item not TIFF", fBuildHeif(h), kNotTiff, {}, 0});
        h.items[1].data = fExifPayload(tiff);
        h.items[1].extents = 2;
        h.items[1].gap = 3;
        v.push_back({"HEIF Exif in two extents apart", fBuildHeif(h), kNoExif, {}, 0});
    }
    {
        std::string png = fPngWithExif("", tiff);
        std::string none = png;
        none.replace(none.find("eXIf"), 4, "tEXt");
        v.push_back({"PNG without eXIf", none, kNoExif, {}, 0});
        fPut32(png, png.find("eXIf") - 4, 0x7FFFFFF0u, false);
        v.push_back({"PNG eXIf longer than the file", png, kNoExif, {}, 0});
    }
    {
        std::string webp = fWebPWithExif("", tiff, 64, 48);
        fPut32(webp, webp.find("EXIF") + 4, 0x7FFFFFF0u, true);
        v.push_back({"WebP EXIF longer than the file", webp, kNoExif, {}, 0});
        v.push_back({"AVI", "RIFF" + std::string("\x10\0\0\0", 4) + "AVI LIST", kUnrecognised, {}, 0});
    }
    return v;
}

std::vector<SegmentFault> fSegmentFaults()
{
    const std::string tiff = fBuildTiff(fCameraTiff({})).bytes;
    const std::string jfif = fJfif();
    const std::string xmp = fSegment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>");
    const int64_t afterJfif = 2 + int64_t(jfif.size());
    std::vector<SegmentFault> v;
    v.push_back(
        {"two stray bytes after APP0", fJpeg(tiff, {jfif + std::string(2, '\0')}), "", afterJfif + 2});
    v.push_back(
        {"stray bytes before APP0", fJpeg(tiff, {std::string("\x12\x34") + jfif}), "", afterJfif + 2});
    std::string past = fJpeg(tiff, {jfif});
    past[4] = '\x7F'; // APP0 length 0x7F10: far past the end
    v.push_back({"APP0 length past the end", past, "", afterJfif});
    std::string onSos = fJpeg(tiff, {jfif});
    const size_t sos = onSos.rfind("\xFF\xDA");
    onSos[4] = static_cast<char>((sos - 4) >> 8);
    onSos[5] = static_cast<char>((sos - 4) & 0xFF);
    v.push_back({"APP0 length landing on SOS", onSos, "", afterJfif});
    // The walk itself takes an APP1 whose "Exif" is not followed by two zero bytes.
    v.push_back(
        {"Exif without its two zero bytes", fJpeg("", {fSegment(0xE1, "Exif\x01\x02" + tiff)}), "", 2});
    // Where the walk fails, the plain search looks at the first APP1 it meets and no further.
    v.push_back({"stray bytes, then XMP before EXIF", fJpeg(tiff, {jfif + "\x01", xmp}), kApp1NotExif,
        afterJfif + 1});
    v.push_back({"stray bytes and no APP1", fJpeg("", {jfif + "\x01"}), kNoExif, -1});
    return v;
}

std::vector<std::pair<std::string, std::string>> fGoodInputs()
{
    std::vector<std::pair<std::string, std::string>> v;
    for (const bool intel : {true, false}) {
        const std::string o = fOrder(intel);
        v.emplace_back("camera" + o, fCameraPhoto({.intel = intel, .thumbnail = fJpeg("")}));
        v.emplace_back("camera jfif" + o, fCameraPhoto({.intel = intel, .orientation = 6, .jfif = true}));
        v.emplace_back("tiff" + o, fTwoEntryTiff(intel));
    }
    for (auto& c : fContainerFiles())
        v.push_back(std::move(c));
    return v;
}

} // namespace exiftest

namespace exiftest {

std::vector<std::pair<std::string, std::string>> fContainerFiles()
{
    using namespace heifbuild;
    std::vector<std::pair<std::string, std::string>> v;
    for (const bool intel : {true, false}) {
        const std::string o = fOrder(intel);
        const std::string tiff = fCameraTiffBytes(intel);
        v.emplace_back("HEIF Exif in mdat" + o, fBuildHeif(fHeif(tiff)));
        Heif h = fHeif(tiff);
        h.items[1].inIdat = true;
        v.emplace_back("HEIF Exif in idat" + o, fBuildHeif(h));
        h = fHeif(tiff);
        h.ilocVersion = 2;
        h.infeVersion = 3;
        v.emplace_back("HEIF iloc v2 infe v3" + o, fBuildHeif(h));
        h = fHeif(tiff);
        h.ilocVersion = 0;
        h.items[1].extents = 3;
        v.emplace_back("HEIF Exif in three extents" + o, fBuildHeif(h));
        h = fHeif(tiff);
        h.items[1].data = fExifPayload(tiff, 0);
        v.emplace_back("HEIF Exif without identifier" + o, fBuildHeif(h));
        h.items[1].data = fBe32(0) + std::string("Exif\0\0", 6) + tiff;
        v.emplace_back("HEIF Exif identifier not counted" + o, fBuildHeif(h));
        v.emplace_back("PNG eXIf" + o, fPngWithExif("", tiff));
        v.emplace_back("WebP EXIF" + o, fWebPWithExif("", tiff, 64, 48));
    }
    return v;
}

} // namespace exiftest
