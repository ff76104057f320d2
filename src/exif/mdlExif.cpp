// SPDX-License-Identifier: GPL-3.0-or-later
#include "exif/mdlExif.h"

#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "exif/ContainerExif.h"
#include "exif/ReaderSteps.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unordered_set>

namespace mdlExif {

using detail::fGet16;
using detail::fGet32;

namespace {

std::string fCode(uint16_t tag)
{
    using lumetra::text::kHexDigits;
    return {kHexDigits[tag >> 12], kHexDigits[(tag >> 8) & 15], kHexDigits[(tag >> 4) & 15],
        kHexDigits[tag & 15]};
}

// The size of one component of a field type; 0 for the types whose values are not decoded.
unsigned fComponentSize(uint32_t type)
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
    case 4:
    case 9:
        return 4;
    case 5:
    case 10:
        return 8;
    default:
        return 0;
    }
}

struct OpenFile {
    lumetra::UniqueFd fd;
    uint64_t size = 0;
};

// Opens a regular file for reading without read-ahead.
lumetra::Result<OpenFile, ExifError> fOpen(const std::string& strPath)
{
    if (strPath.empty())
        return ExifError {ExifFailure::NoPath, 0, {}};
    struct stat st;
    auto opened = lumetra::fileio::openRegular(strPath, lumetra::fileio::Links::Follow, 0, &st);
    if (!opened) {
        // A folder, or a path whose file cannot even be seen, holds no file; one that is there but
        // cannot be opened, or is no regular file (a FIFO, a device), cannot be read.
        const int errnum = opened.error().errnum;
        if (errnum == EISDIR)
            return ExifError {ExifFailure::NoFile, errnum, {}};
        if (::stat(strPath.c_str(), &st) != 0)
            return ExifError {ExifFailure::NoFile, errno, {}};
        if (S_ISDIR(st.st_mode))
            return ExifError {ExifFailure::NoFile, EISDIR, {}};
        return ExifError {ExifFailure::Unreadable, errnum, {}};
    }
    OpenFile file {std::move(*opened), static_cast<uint64_t>(st.st_size)};
    // The header of a photo is a few tens of kilobytes at its start: keep the kernel from reading
    // megabytes ahead when the file is not cached.
    ::posix_fadvise(file.fd.get(), 0, 0, POSIX_FADV_RANDOM);
    return file;
}

ExifResult fReadAll(ExifSource& src)
{
    ExifRead read;
    if (auto h = detail::fReadHeader(src, read.header); !h)
        return ExifError {h.error(), 0, read.header};
    read.bolWalkComplete = detail::fWalkIfds(src, read.header, read.entries);
    if (read.bolWalkComplete)
        fInterpretExif(read.entries);
    return read;
}

// The value field of one entry of an IFD, for the few tags the thumbnailer wants (SHORT or LONG,
// one component).
struct IfdScan {
    std::optional<uint32_t> orientation, thumbOffset, thumbLength;
    std::optional<uint32_t> next;
};

IfdScan fScanIfd(ExifSource& src, bool intel, uint64_t pos)
{
    IfdScan scan;
    const unsigned char* p = src.read(pos, 2);
    if (!p)
        return scan;
    const uint32_t n = fGet16(p, intel);
    for (uint32_t i = 0; i < n; ++i) {
        const unsigned char* e = src.read(pos + 2 + 12ull * i, 12);
        if (!e)
            return scan;
        const uint32_t tag = fGet16(e, intel), type = fGet16(e + 2, intel), count = fGet32(e + 4, intel);
        if (count != 1 || (type != 3 && type != 4))
            continue;
        const uint32_t v = type == 3 ? fGet16(e + 8, intel) : fGet32(e + 8, intel);
        if (tag == 0x0112)
            scan.orientation = v;
        else if (tag == 0x0201)
            scan.thumbOffset = v;
        else if (tag == 0x0202)
            scan.thumbLength = v;
    }
    if (const unsigned char* q = src.read(pos + 2 + 12ull * n, 4))
        scan.next = fGet32(q, intel);
    return scan;
}

std::optional<std::pair<uint64_t, uint64_t>> fThumbnailRange(ExifSource& src)
{
    ExifHeader header;
    if (!detail::fReadHeader(src, header))
        return std::nullopt;
    const uint64_t tiff = static_cast<uint64_t>(header.TiffOffset);
    const IfdScan ifd0 = fScanIfd(src, header.IntelOrder, tiff + static_cast<uint64_t>(header.Ifd0Offset));
    if (!ifd0.next || *ifd0.next == 0 || *ifd0.next == static_cast<uint64_t>(header.Ifd0Offset))
        return std::nullopt;
    const IfdScan ifd1 = fScanIfd(src, header.IntelOrder, tiff + *ifd0.next);
    if (!ifd1.thumbOffset || !ifd1.thumbLength || *ifd1.thumbLength < 4)
        return std::nullopt;
    const uint64_t off = tiff + *ifd1.thumbOffset, len = *ifd1.thumbLength;
    const unsigned char* p = src.read(off, 2);
    if (!p || p[0] != 0xFF || p[1] != 0xD8 || !src.read(off, len))
        return std::nullopt;
    return std::make_pair(off, len);
}

std::optional<int> fOrientationOf(ExifSource& src)
{
    ExifHeader header;
    if (!detail::fReadHeader(src, header))
        return std::nullopt;
    const IfdScan ifd0 = fScanIfd(src, header.IntelOrder,
        static_cast<uint64_t>(header.TiffOffset) + static_cast<uint64_t>(header.Ifd0Offset));
    if (ifd0.orientation && *ifd0.orientation >= 1 && *ifd0.orientation <= 8)
        return static_cast<int>(*ifd0.orientation);
    return std::nullopt;
}

} // namespace

namespace detail {

// An APP1 segment is EXIF when its payload starts with "Exif"; the two bytes after it and the segment
// length play no part.
bool fIsExifApp1(ExifSource& src, uint64_t marker)
{
    const unsigned char* id = src.read(marker + 4, 4);
    return id && std::memcmp(id, "Exif", 4) == 0;
}

void fTakeExifApp1(ExifSource& src, ExifHeader& header, uint64_t marker)
{
    // The whole segment in one read: the walk stays inside it as a rule. A length cut short by the
    // end of the file, or a wrong one, only makes the read smaller; the TIFF reads are bounded by the
    // file itself.
    if (const unsigned char* l = src.read(marker + 2, 2))
        src.prefetch(marker + 2 + uint64_t(fGet16(l, false)));
    header.App1Position = static_cast<int64_t>(marker);
    header.TiffOffset = header.App1Position + 10;
}

// Follows the JPEG segments from SOI (marker, big-endian length that counts itself, payload) up to the
// start of the image data; the position of the first EXIF APP1 met, if any. Following the lengths
// finds the EXIF segment behind an XMP one, and does not take FF E1 inside another segment's data.
std::optional<uint64_t> fWalkSegments(ExifSource& src)
{
    uint64_t pos = 2;
    for (;;) {
        const unsigned char* p = src.read(pos, 2);
        if (!p || p[0] != 0xFF)
            return std::nullopt;
        const unsigned marker = p[1];
        if (marker == 0xFF) { // fill byte before a marker
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // markers without a length
            pos += 2;
            continue;
        }
        if (marker == 0xE1 && fIsExifApp1(src, pos))
            return pos;
        const unsigned char* l = src.read(pos + 2, 2);
        if (!l)
            return std::nullopt;
        const uint32_t len = fGet16(l, false);
        if (len < 2)
            return std::nullopt;
        pos += 2 + uint64_t(len);
    }
}

// The plain search: the first FF E1 byte pair from the start of the file, unless an FF DA pair (start
// of scan) comes first. It follows no lengths, so stray bytes between segments (a known writer bug)
// or a wrong length do not hide the EXIF segment from it.
std::optional<uint64_t> fSearchApp1(ExifSource& src)
{
    constexpr uint64_t kChunk = 4096;
    uint64_t pos = 0;
    while (src.size() > pos + 1) {
        const uint64_t n = std::min(kChunk, src.size() - pos);
        const unsigned char* p = src.read(pos, n);
        if (!p)
            return std::nullopt;
        // Pairs that start in this chunk; the chunk's last byte starts the next one's first pair.
        for (const unsigned char* q = p; q + 1 < p + n; ++q) {
            q = static_cast<const unsigned char*>(std::memchr(q, 0xFF, static_cast<size_t>(p + n - 1 - q)));
            if (!q)
                break;
            if (q[1] == 0xE1)
                return pos + static_cast<uint64_t>(q - p);
            if (q[1] == 0xDA)
                return std::nullopt;
        }
        pos += n - 1;
    }
    return std::nullopt;
}

// Finds the EXIF segment: by the segment walk, and when that finds none (a byte that is not a
// marker, a length that lands on the image data or past the end, no EXIF APP1 at all) by the plain
// search, so that every file the plain search reads is still read. Only the first APP1 the plain
// search meets is examined.
lumetra::Result<void, ExifFailure> fFindExifSegment(ExifSource& src, ExifHeader& header)
{
    if (const auto walked = fWalkSegments(src)) {
        fTakeExifApp1(src, header, *walked);
        return {};
    }
    const auto found = fSearchApp1(src);
    if (!found)
        return ExifFailure::NoExif;
    if (!fIsExifApp1(src, *found)) {
        header.App1Position = static_cast<int64_t>(*found);
        header.TiffOffset = header.App1Position + 10;
        return ExifFailure::App1NotExif;
    }
    fTakeExifApp1(src, header, *found);
    return {};
}

lumetra::Result<void, ExifFailure> fReadHeader(ExifSource& src, ExifHeader& header)
{
    header = ExifHeader {};
    const unsigned char* p = src.read(0, 2);
    if (!p)
        return ExifFailure::Unrecognised;
    if ((p[0] == 'M' && p[1] == 'M') || (p[0] == 'I' && p[1] == 'I')) {
        header.TiffOffset = 0;
    } else if (p[0] == 0xFF && p[1] == 0xD8) {
        if (auto found = fFindExifSegment(src, header); !found)
            return found;
    } else {
        // Containers that carry the block as a chunk or an item of their own.
        const Container kind = fContainerKind(src);
        if (kind == Container::None)
            return ExifFailure::Unrecognised;
        const ContainerExif found = fFindContainerExif(src, kind);
        if (!found.tiffOffset)
            return ExifFailure::NoExif;
        header.TiffOffset = static_cast<int64_t>(*found.tiffOffset);
    }
    // TIFF header: byte order (2), 42 (2), offset of IFD0 (4).
    const unsigned char* h = src.read(static_cast<uint64_t>(header.TiffOffset), 8);
    if (!h)
        return ExifFailure::NotTiff;
    if (std::memcmp(h, "MM\0\x2A", 4) == 0)
        header.IntelOrder = false;
    else if (std::memcmp(h, "II\x2A\0", 4) == 0)
        header.IntelOrder = true;
    else
        return ExifFailure::NotTiff;
    header.Ifd0Offset = fGet32(h + 4, header.IntelOrder);
    return {};
}

// What the walk knows of one 12-byte entry, tag(2) type(2) count(4) value-or-offset(4), before its
// value is read.
struct EntryHead {
    uint16_t tag = 0;
    uint32_t type = 0;
    uint32_t count = 0; // as shown: 8 less for the user comment
    unsigned size = 0; // of one component; 0 for types whose values are not decoded
    bool outside = false; // the value field is an offset
    uint64_t off = 0; // outside: relative to TiffOffset (8 more for the user comment)
    uint64_t n = 0; // outside: the bytes read there
};

static EntryHead fEntryHead(const unsigned char* e, bool intel)
{
    EntryHead h;
    h.tag = static_cast<uint16_t>(fGet16(e, intel));
    h.type = fGet16(e + 2, intel);
    h.count = fGet32(e + 4, intel);
    h.size = fComponentSize(h.type);
    if (h.size == 0)
        return h;
    const uint64_t total = uint64_t(h.count) * h.size;
    if (h.size != 8 && total <= 4)
        return h;
    h.outside = true;
    h.off = fGet32(e + 8, intel);
    h.n = total;
    if ((h.type == 2 || h.type == 7) && h.tag == 0x9286) {
        // The user comment starts with an 8-byte character-code header that is not shown.
        h.off += 8;
        h.count = h.count >= 8 ? h.count - 8 : 0;
        h.n = h.count;
    }
    if (h.size == 8)
        h.n = 8; // only the first rational is read, whatever the count
    return h;
}

// The number an entry holds in its own value field (SHORT, LONG and their signed partners, at most one
// component); nullopt for any other value.
static std::optional<int64_t> fNumberInEntry(const EntryHead& h, const unsigned char* e, bool intel)
{
    if (h.outside || (h.size != 2 && h.size != 4) || (h.size == 2 && h.count == 2))
        return std::nullopt;
    const bool bolSigned = h.type >= 6;
    if (h.size == 2) {
        const uint32_t v = fGet16(e + 8, intel);
        return bolSigned ? int64_t(int16_t(v)) : int64_t(v);
    }
    const uint32_t v = fGet32(e + 8, intel);
    return bolSigned ? int64_t(int32_t(v)) : int64_t(v);
}

// Decodes the entry in full. False when its value cannot be read; the entry is then not kept.
static bool fDecodeEntry(
    ExifSource& src, const ExifHeader& header, const EntryHead& h, const unsigned char* e, ExifEntry& entry)
{
    const bool intel = header.IntelOrder;
    entry.Code = fCode(h.tag);
    entry.Type = h.type;
    entry.Count = h.count;
    const std::string_view name = fTagNameOf(h.tag);
    entry.Name = name.empty() ? entry.Code : std::string(name);
    if (h.size == 0)
        return true;
    const unsigned char* field = e + 8;
    const bool bolSigned = h.type >= 6;
    const bool bolText = h.type == 2 || h.type == 7;
    if (!h.outside) {
        switch (h.size) {
        case 1:
            if (bolText) {
                entry.Value = ExifText {std::string(reinterpret_cast<const char*>(field), 4), false};
            } else {
                const unsigned char r[4] = {field[3], field[2], field[1], field[0]};
                entry.Value = ExifText {fHex({reinterpret_cast<const char*>(intel ? r : field), 4}), true};
            }
            break;
        case 2:
            if (h.count == 2) {
                auto one = [&](const unsigned char* q) -> int64_t {
                    const uint32_t v = fGet16(q, intel);
                    return bolSigned ? int64_t(int16_t(v)) : int64_t(v);
                };
                entry.Value
                    = ExifText {std::to_string(one(field)) + " " + std::to_string(one(field + 2)), false};
            } else {
                entry.Value = *fNumberInEntry(h, e, intel);
            }
            break;
        default:
            entry.Value = *fNumberInEntry(h, e, intel);
        }
        return true;
    }
    entry.Offset = static_cast<int64_t>(h.off);
    // A user comment no longer than its own code header has nothing left to read.
    if (h.n == 0) {
        entry.Value = ExifText {};
        return true;
    }
    const unsigned char* v = src.read(static_cast<uint64_t>(header.TiffOffset) + h.off, h.n);
    if (!v)
        return false;
    if (h.size == 8) {
        const uint32_t num = fGet32(v, intel), den = fGet32(v + 4, intel);
        entry.Value = bolSigned ? ExifRational {int32_t(num), int32_t(den)} : ExifRational {num, den};
    } else if (bolText) {
        entry.Value
            = ExifText {std::string(reinterpret_cast<const char*>(v), static_cast<size_t>(h.n)), false};
    } else {
        entry.Value = ExifText {fHex({reinterpret_cast<const char*>(v), static_cast<size_t>(h.n)}), true};
    }
    return true;
}

// A value as a 32-bit signed number: empty is 0; a text converts when it spells a decimal number
// (blanks around it, a sign, a fraction rounded half to even), so the digits of a BYTE value count too.
static std::optional<int64_t> fPointerOf(const ExifValue& value)
{
    if (fVacio(value))
        return 0;
    if (const auto* n = std::get_if<int64_t>(&value))
        return *n;
    const auto* t = std::get_if<ExifText>(&value);
    if (!t)
        return std::nullopt;
    std::string_view s = t->bytes;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    bool bolNegative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        bolNegative = s.front() == '-';
        s.remove_prefix(1);
    }
    const size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    const std::string_view fraction
        = point == std::string_view::npos ? std::string_view {} : s.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    constexpr int64_t kLimit = int64_t(1) << 31;
    int64_t n = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
        if (n > kLimit)
            return std::nullopt;
    }
    for (const char c : fraction)
        if (c < '0' || c > '9')
            return std::nullopt;
    if (!fraction.empty() && fraction[0] >= '5') {
        const bool bolHalf
            = fraction[0] == '5' && fraction.find_first_not_of('0', 1) == std::string_view::npos;
        if (!bolHalf || n % 2 == 1)
            ++n;
    }
    if (bolNegative)
        n = -n;
    if (n < -kLimit || n >= kLimit)
        return std::nullopt;
    return n;
}

// The walk itself, shared by the full read and the dates-only read so that both follow the same chain
// and fail on the same inputs. The sink takes each entry whose value is readable: take (src, header,
// head, entry bytes) returns false when the value cannot be read, which ends the walk.
template<class Sink> static bool fWalk(ExifSource& src, const ExifHeader& header, Sink& sink)
{
    const bool intel = header.IntelOrder;
    const uint64_t tiff = static_cast<uint64_t>(header.TiffOffset);
    // Sane files have disjoint directories and values, so neither can add up to more than the file
    // holds; crafted overlapping ones could otherwise make the walk quadratic or its copies huge.
    uint64_t entryBudget = src.size() / 12 + 1;
    uint64_t valueBudget = 2 * src.size() + 65536;
    // IFDs of the chain already read: a chain that comes back to one of them loops. Chains are short as
    // a rule: the first few offsets are kept in place, the set holds any after them.
    uint64_t firstVisited[8];
    size_t nVisited = 0;
    std::unordered_set<uint64_t> visited;
    auto fSeen = [&](uint64_t at) {
        if (std::find(firstVisited, firstVisited + std::min<size_t>(nVisited, 8), at)
            != firstVisited + std::min<size_t>(nVisited, 8))
            return true;
        if (nVisited < 8) {
            firstVisited[nVisited++] = at;
            return false;
        }
        ++nVisited;
        return !visited.insert(at).second;
    };
    uint64_t pos = tiff + static_cast<uint64_t>(header.Ifd0Offset);
    bool bolInSub = false;
    uint64_t savedNext = 0;
    for (;;) {
        // Only the chain of IFD0, IFD1, ... can loop: a sub-directory's own pointers are never
        // followed, so one that IFD0 and IFD1 share, or one at IFD1's offset, is read again harmlessly
        // (and the budgets bound what such reads cost).
        if (!bolInSub && fSeen(pos))
            return false;
        int64_t exifPointer = 0;
        const unsigned char* p = src.read(pos, 2);
        if (!p)
            return false;
        const uint32_t n = fGet16(p, intel);
        for (uint32_t i = 0; i < n; ++i) {
            if (entryBudget == 0)
                return false;
            --entryBudget;
            const unsigned char* e = src.read(pos + 2 + 12ull * i, 12);
            if (!e)
                return false;
            unsigned char bytes[12]; // the source may move its buffer while the value is read
            std::memcpy(bytes, e, 12);
            const EntryHead h = fEntryHead(bytes, intel);
            if (h.outside) {
                if (h.n > valueBudget)
                    return false;
                valueBudget -= h.n;
            }
            if (h.tag == 0x8769) {
                // The pointer is the decoded value taken as a 32-bit number: an empty value (a type
                // with nothing to decode) is 0 and not followed; a value that is not a number cannot
                // be followed at all.
                ExifEntry pointer;
                if (!fDecodeEntry(src, header, h, bytes, pointer))
                    return false;
                const std::optional<int64_t> v = fPointerOf(pointer.Value);
                if (!v)
                    return false;
                exifPointer = *v;
            }
            if (!sink.take(src, header, h, bytes))
                return false;
        }
        int64_t next;
        if (!bolInSub) {
            const unsigned char* q = src.read(pos + 2 + 12ull * n, 4);
            if (!q)
                return false;
            savedNext = fGet32(q, intel);
            if (exifPointer == 0) {
                next = static_cast<int64_t>(savedNext);
            } else {
                bolInSub = true;
                next = exifPointer;
            }
        } else {
            next = static_cast<int64_t>(savedNext);
            bolInSub = false;
        }
        if (next == 0)
            return true;
        if (next < 0)
            return false;
        pos = tiff + static_cast<uint64_t>(next);
    }
}

namespace {

// Every entry, decoded in full.
struct ListSink {
    std::vector<ExifEntry>& entries;
    bool take(ExifSource& src, const ExifHeader& header, const EntryHead& h, const unsigned char* e)
    {
        ExifEntry entry;
        if (!fDecodeEntry(src, header, h, e, entry))
            return false;
        entries.push_back(std::move(entry));
        return true;
    }
};

// Only the first image date (0132) and the first capture date (9003) are decoded; of every other
// value it is enough to know that it lies inside the file, as the full read would find when reading it.
struct DatesSink {
    std::optional<ExifEntry> dateTime, dateTimeOriginal;
    bool anyTag = false;
    bool take(ExifSource& src, const ExifHeader& header, const EntryHead& h, const unsigned char* e)
    {
        std::optional<ExifEntry>* slot = nullptr;
        if (h.tag == 0x0132 && !dateTime)
            slot = &dateTime;
        else if (h.tag == 0x9003 && !dateTimeOriginal)
            slot = &dateTimeOriginal;
        if (slot) {
            ExifEntry entry;
            if (!fDecodeEntry(src, header, h, e, entry))
                return false;
            *slot = std::move(entry);
        } else if (h.outside && h.n > 0
            && !src.contains(static_cast<uint64_t>(header.TiffOffset) + h.off, h.n)) {
            return false;
        }
        anyTag = true;
        return true;
    }
};

} // namespace

bool fWalkIfds(ExifSource& src, const ExifHeader& header, std::vector<ExifEntry>& entries)
{
    ListSink sink {entries};
    return fWalk(src, header, sink);
}

ExifDates fReadDates(ExifSource& src)
{
    ExifDates dates;
    ExifHeader header;
    if (!fReadHeader(src, header))
        return dates;
    DatesSink sink;
    const bool bolComplete = fWalk(src, header, sink);
    dates.hasTags = sink.anyTag;
    if (!bolComplete)
        return dates; // a walk that failed interprets nothing, so it yields no date
    std::vector<ExifEntry> found;
    for (std::optional<ExifEntry>* slot : {&sink.dateTime, &sink.dateTimeOriginal})
        if (*slot)
            found.push_back(std::move(**slot));
    fInterpretExif(found);
    for (const ExifEntry& entry : found) {
        const lumetra::WallClock* d = std::get_if<lumetra::WallClock>(&entry.Interpreted);
        if (!d)
            continue;
        (entry.Code == "0132" ? dates.DateTime : dates.DateTimeOriginal) = *d;
    }
    return dates;
}

} // namespace detail

lumetra::Result<ExifHeader, ExifError> fReadHeader(std::string_view bytes)
{
    ExifSource src(bytes);
    ExifHeader header;
    if (auto h = detail::fReadHeader(src, header); !h)
        return ExifError {h.error(), 0, header};
    return header;
}

bool fWalkIfds(std::string_view bytes, const ExifHeader& header, std::vector<ExifEntry>& entries)
{
    ExifSource src(bytes);
    return detail::fWalkIfds(src, header, entries);
}

std::string_view fReadIfd(std::string_view bytes, bool intel, uint64_t offset, uint32_t& n)
{
    n = 0;
    if (offset > bytes.size() || bytes.size() - offset < 2)
        return {};
    n = fGet16(reinterpret_cast<const unsigned char*>(bytes.data() + offset), intel);
    const uint64_t want = 2 + 12ull * n + 4;
    return bytes.substr(
        static_cast<size_t>(offset), static_cast<size_t>(std::min<uint64_t>(want, bytes.size() - offset)));
}

ExifResult fGetExif(const std::string& strPath)
{
    fInitExif();
    auto file = fOpen(strPath);
    if (!file)
        return file.error();
    ExifSource src(file->fd.get(), file->size);
    if (src.loaded() < std::min(file->size, ExifSource::kFirstBlock))
        return ExifError {ExifFailure::Unreadable, src.readErrno(), {}};
    return fReadAll(src);
}

ExifResult fGetExifFromBytes(std::string_view bytes)
{
    fInitExif();
    ExifSource src(bytes);
    return fReadAll(src);
}

std::string_view fStatusText(ExifFailure failure)
{
    switch (failure) {
    case ExifFailure::NoPath:
        return kNoPath;
    case ExifFailure::NoFile:
        return kNoFile;
    case ExifFailure::Unreadable:
        return kUnreadable;
    case ExifFailure::Unrecognised:
        return kUnrecognised;
    case ExifFailure::NotJpeg:
        return kNotJpeg;
    case ExifFailure::NoExif:
        return kNoExif;
    case ExifFailure::App1NotExif:
        return kApp1NotExif;
    case ExifFailure::NotTiff:
        break;
    }
    return kNotTiff;
}

std::string_view fStatusText(const ExifResult& read)
{
    return read ? std::string_view() : fStatusText(read.error().failure);
}

ExifDates fLoadExifDates(const std::string& strPath)
{
    auto file = fOpen(strPath);
    if (!file)
        return {};
    return fLoadExifDates(file->fd.get(), file->size);
}

ExifDates fLoadExifDates(int fd, uint64_t size)
{
    fInitExif();
    // IFD0, the EXIF directory and the date values of a camera photo lie in its first few hundred
    // bytes; what the walk needs past them (IFD1 behind a maker note, say) comes in small blocks. Each
    // kilobyte more costs more than a second read (measured on camera photos, warm cache).
    constexpr uint64_t kDatesBlock = 1024;
    ExifSource src(fd, size, kDatesBlock, true);
    if (src.loaded() < std::min(size, kDatesBlock))
        return {};
    return detail::fReadDates(src);
}

ExifDates fExifDatesFromBytes(std::string_view bytes)
{
    fInitExif();
    ExifSource src(bytes);
    return detail::fReadDates(src);
}

std::vector<ExifEntry> fLoadExif(const std::string& strPath)
{
    ExifResult read = fGetExif(strPath);
    if (!read)
        return {};
    return std::move(read).value().entries;
}

std::optional<ExifValue> fExifValue(
    const std::vector<ExifEntry>& entries, std::string_view code, bool interpreted)
{
    for (const ExifEntry& entry : entries) {
        if (entry.Code != code)
            continue;
        const ExifValue& v = interpreted ? entry.Interpreted : entry.Value;
        if (fVacio(v))
            return std::nullopt;
        return v;
    }
    return std::nullopt;
}

std::string fExifReport(const std::string& strPath)
{
    return fExifReport(fGetExif(strPath));
}

std::string fExifReport(const ExifResult& read)
{
    return fExifReport(read ? read->entries : std::vector<ExifEntry> {});
}

std::optional<std::string_view> fThumbnailJpeg(std::string_view fileBytes)
{
    ExifSource src(fileBytes);
    const auto range = fThumbnailRange(src);
    if (!range)
        return std::nullopt;
    return fileBytes.substr(static_cast<size_t>(range->first), static_cast<size_t>(range->second));
}

std::optional<int> fOrientation(std::string_view fileBytes)
{
    ExifSource src(fileBytes);
    return fOrientationOf(src);
}

std::optional<std::string> fThumbnailJpegFromFile(const std::string& strPath)
{
    auto file = fOpen(strPath);
    if (!file)
        return std::nullopt;
    ExifSource src(file->fd.get(), file->size);
    const auto range = fThumbnailRange(src);
    if (!range)
        return std::nullopt;
    const unsigned char* p = src.read(range->first, range->second);
    if (!p)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(range->second));
}

std::optional<int> fOrientationFromFile(const std::string& strPath)
{
    auto file = fOpen(strPath);
    if (!file)
        return std::nullopt;
    ExifSource src(file->fd.get(), file->size);
    return fOrientationOf(src);
}

} // namespace mdlExif
