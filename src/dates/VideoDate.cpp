// SPDX-License-Identifier: GPL-3.0-or-later
#include "dates/VideoDate.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace lumetra::dates {

namespace {

// No container a camera writes holds more boxes or chunks side by side than this; a file that does
// (a run of empty boxes, say) is damaged, and walking it to the end would only cost time.
constexpr int kMaxSiblings = 4096;
// The longest date text read: the longest form is some 30 characters.
constexpr size_t kMaxText = 64;

// Seconds from 1904-01-01 (QuickTime's epoch) and from 1601-01-01 (ASF's) to 1970-01-01, all UTC.
constexpr int64_t kQuickTimeEpoch = 2082844800;
constexpr int64_t kAsfEpoch = 11644473600;
// Past the year 9999 in either count: a value beyond is no date.
constexpr uint64_t kMaxSeconds = uint64_t(1) << 38;

// The bytes of the file, read at the offsets asked for. A file is read in blocks, kept until a read
// falls outside the last one, so that a box header and the few boxes after it cost one read.
class Bytes {
public:
    explicit Bytes(std::string_view mem)
        : m_mem(mem)
        , m_size(mem.size())
    {
    }
    Bytes(int fd, uint64_t size)
        : m_fd(fd)
        , m_size(size)
    {
    }

    uint64_t size() const { return m_size; }

    // The n bytes at off, or nullptr when they are not all inside the file (or cannot be read).
    const unsigned char* read(uint64_t off, size_t n)
    {
        if (n > m_size || off > m_size - n)
            return nullptr;
        if (m_fd < 0)
            return reinterpret_cast<const unsigned char*>(m_mem.data() + off);
        if (off >= m_start && off - m_start <= m_length && n <= m_length - (off - m_start))
            return m_block.data() + (off - m_start);
        const size_t want = size_t(std::min<uint64_t>(std::max(n, kBlock), m_size - off));
        m_block.resize(want);
        size_t got = 0;
        while (got < want) {
            const ssize_t r = ::pread(m_fd, m_block.data() + got, want - got, off_t(off + got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += size_t(r);
        }
        m_start = off;
        m_length = got;
        return got >= n ? m_block.data() : nullptr;
    }

private:
    static constexpr size_t kBlock = 4096;
    std::string_view m_mem;
    int m_fd = -1;
    uint64_t m_size = 0;
    std::vector<unsigned char> m_block;
    uint64_t m_start = 0;
    size_t m_length = 0;
};

uint32_t be32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint64_t be64(const unsigned char* p)
{
    return uint64_t(be32(p)) << 32 | be32(p + 4);
}

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

uint64_t le64(const unsigned char* p)
{
    return uint64_t(le32(p + 4)) << 32 | le32(p);
}

constexpr uint32_t fourcc(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8
        | uint8_t(s[3]);
}

VideoDate instant(int64_t seconds)
{
    VideoDate d;
    d.kind = VideoDate::Kind::Instant;
    d.unixSeconds = seconds;
    return d;
}

// The text of n bytes at off, up to its first NUL or line end.
std::string textAt(Bytes& b, uint64_t off, uint64_t n)
{
    n = std::min<uint64_t>(n, kMaxText);
    const unsigned char* p = b.read(off, size_t(n));
    if (!p)
        return {};
    std::string s(reinterpret_cast<const char*>(p), size_t(n));
    const size_t cut = s.find_first_of(std::string_view("\0\r\n", 3));
    if (cut != std::string::npos)
        s.resize(cut);
    return s;
}

// ---- QuickTime and ISO base media: boxes (atoms) of a 32-bit size, a type, and their content ----

struct Box {
    uint32_t type = 0;
    uint64_t content = 0; // where the content begins
    uint64_t end = 0; // where the box ends, never past its parent
};

// Calls f on each box in [from, to) until f returns false. A size of 1 is followed by a 64-bit one, a
// size of 0 runs to the end of the parent; a box that claims more than its parent holds is cut to
// it, and one smaller than its own header ends the walk, as nothing after it can be found.
template<typename F> void forEachBox(Bytes& b, uint64_t from, uint64_t to, F&& f)
{
    uint64_t pos = from;
    for (int n = 0; n < kMaxSiblings && to >= pos && to - pos >= 8; ++n) {
        const unsigned char* h = b.read(pos, 8);
        if (!h)
            return;
        uint64_t size = be32(h);
        const uint32_t type = be32(h + 4);
        uint64_t header = 8;
        if (size == 1) {
            if (to - pos < 16 || !(h = b.read(pos + 8, 8)))
                return;
            size = be64(h);
            header = 16;
        } else if (size == 0) {
            size = to - pos;
        }
        if (size < header)
            return;
        const uint64_t end = size > to - pos ? to : pos + size;
        if (!f(Box {type, pos + header, end}))
            return;
        pos = end;
    }
}

// Apple's creation date: a meta box holds a list of key names (keys) and the values (ilst), each
// value in a box whose type is the 1-based number of its key.
VideoDate appleCreationDate(Bytes& b, const Box& meta)
{
    static constexpr std::string_view kKey = "com.apple.quicktime.creationdate";
    // QuickTime's meta is a plain box, ISO's a full box with four bytes of version and flags before
    // its children: the first child, the handler, tells them apart.
    uint64_t children = meta.content;
    if (meta.end - meta.content >= 8) {
        const unsigned char* h = b.read(meta.content, 8);
        if (h && be32(h + 4) != fourcc("hdlr"))
            children += 4;
    }
    Box keys, ilst;
    forEachBox(b, children, meta.end, [&](const Box& c) {
        if (c.type == fourcc("keys") && keys.type == 0)
            keys = c;
        else if (c.type == fourcc("ilst") && ilst.type == 0)
            ilst = c;
        return true;
    });
    if (keys.type == 0 || ilst.type == 0 || keys.end - keys.content < 8)
        return {};
    const unsigned char* h = b.read(keys.content, 8);
    if (!h)
        return {};
    const uint32_t count = be32(h + 4);
    uint32_t index = 0;
    uint64_t pos = keys.content + 8;
    for (uint32_t i = 1; i <= count && i <= uint32_t(kMaxSiblings) && keys.end - pos >= 8; ++i) {
        const unsigned char* e = b.read(pos, 8);
        if (!e)
            return {};
        const uint32_t size = be32(e);
        if (size < 8 || size > keys.end - pos)
            return {};
        if (be32(e + 4) == fourcc("mdta") && size - 8 == kKey.size()) {
            const unsigned char* name = b.read(pos + 8, kKey.size());
            if (name && std::memcmp(name, kKey.data(), kKey.size()) == 0) {
                index = i;
                break;
            }
        }
        pos += size;
    }
    if (index == 0)
        return {};
    VideoDate found;
    forEachBox(b, ilst.content, ilst.end, [&](const Box& item) {
        if (item.type != index)
            return true;
        forEachBox(b, item.content, item.end, [&](const Box& data) {
            // data: a type (1 = UTF-8 text), a locale, then the value.
            if (data.type != fourcc("data") || data.end - data.content < 8)
                return true;
            found = parseVideoDateText(textAt(b, data.content + 8, data.end - data.content - 8));
            return false;
        });
        return false;
    });
    return found;
}

// The movie header's creation time: seconds since 1904 UTC, 32 bits in version 0 and 64 in version 1.
VideoDate movieHeaderDate(Bytes& b, const Box& mvhd)
{
    if (mvhd.end - mvhd.content < 12)
        return {};
    const unsigned char* c = b.read(mvhd.content, 12);
    if (!c || c[0] > 1)
        return {};
    const uint64_t t = c[0] == 0 ? be32(c + 4) : be64(c + 4);
    if (t == 0 || t > kMaxSeconds)
        return {};
    return instant(int64_t(t) - kQuickTimeEpoch);
}

VideoDate isoMediaDate(Bytes& b)
{
    VideoDate apple, header;
    forEachBox(b, 0, b.size(), [&](const Box& top) {
        if (top.type != fourcc("moov"))
            return true;
        forEachBox(b, top.content, top.end, [&](const Box& c) {
            if (c.type == fourcc("mvhd") && header.empty())
                header = movieHeaderDate(b, c);
            else if (c.type == fourcc("meta") && apple.empty())
                apple = appleCreationDate(b, c);
            else if (c.type == fourcc("udta") && apple.empty())
                // Apple's phones write the keys in moov/meta, other writers under moov/udta.
                forEachBox(b, c.content, c.end, [&](const Box& u) {
                    if (u.type != fourcc("meta"))
                        return true;
                    apple = appleCreationDate(b, u);
                    return false;
                });
            return true;
        });
        return false; // one movie to a file
    });
    return apple.empty() ? header : apple;
}

// ---- RIFF AVI: chunks of a four-character id, a 32-bit little-endian size, the data, a pad byte ----

VideoDate aviDate(Bytes& b)
{
    const unsigned char* h = b.read(0, 12);
    if (!h || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "AVI ", 4) != 0)
        return {};
    const uint64_t to = std::min<uint64_t>(b.size(), 8 + uint64_t(le32(h + 4)));
    std::string idit, icrd;
    // Calls f on each chunk (id, data offset, data size within the parent) of [from, to).
    const auto walk = [&b](uint64_t from, uint64_t end, auto&& f) {
        uint64_t pos = from;
        for (int n = 0; n < kMaxSiblings && end >= pos && end - pos >= 8; ++n) {
            const unsigned char* c = b.read(pos, 8);
            if (!c)
                return;
            const uint64_t size = le32(c + 4);
            f(c, pos + 8, std::min<uint64_t>(size, end - pos - 8));
            pos += 8 + size + (size & 1);
        }
    };
    walk(12, to, [&](const unsigned char* c, uint64_t data, uint64_t size) {
        if (std::memcmp(c, "LIST", 4) != 0 || size < 4)
            return;
        const unsigned char* type = b.read(data, 4);
        if (!type || (std::memcmp(type, "hdrl", 4) != 0 && std::memcmp(type, "INFO", 4) != 0))
            return;
        walk(data + 4, data + size, [&](const unsigned char* s, uint64_t sub, uint64_t subSize) {
            if (idit.empty() && std::memcmp(s, "IDIT", 4) == 0)
                idit = textAt(b, sub, subSize);
            else if (icrd.empty() && std::memcmp(s, "ICRD", 4) == 0)
                icrd = textAt(b, sub, subSize);
        });
    });
    const VideoDate fromIdit = parseVideoDateText(idit);
    return fromIdit.empty() ? parseVideoDateText(icrd) : fromIdit;
}

// ---- ASF: objects of a 16-byte GUID and a 64-bit little-endian size, inside the header object ----

VideoDate asfDate(Bytes& b)
{
    static constexpr unsigned char kHeader[16]
        = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    static constexpr unsigned char kFileProperties[16]
        = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    const unsigned char* h = b.read(0, 30);
    if (!h || std::memcmp(h, kHeader, 16) != 0)
        return {};
    const uint64_t to = std::min(b.size(), le64(h + 16));
    uint64_t pos = 30;
    for (int n = 0; n < kMaxSiblings && to >= pos && to - pos >= 24; ++n) {
        const unsigned char* o = b.read(pos, 24);
        if (!o)
            return {};
        const uint64_t size = le64(o + 16);
        if (size < 24 || size > to - pos)
            return {};
        if (std::memcmp(o, kFileProperties, 16) == 0) {
            // File id (16 bytes), file size (8), then the creation date.
            const unsigned char* t = size >= 56 ? b.read(pos + 48, 8) : nullptr;
            const uint64_t ticks = t ? le64(t) : 0;
            if (ticks == 0 || ticks / 10000000 > kMaxSeconds)
                return {};
            return instant(int64_t(ticks / 10000000) - kAsfEpoch);
        }
        pos += size;
    }
    return {};
}

VideoDate readContainer(Bytes& b, VideoContainer container)
{
    switch (container) {
    case VideoContainer::IsoMedia:
        return isoMediaDate(b);
    case VideoContainer::Avi:
        return aviDate(b);
    case VideoContainer::Asf:
        return asfDate(b);
    case VideoContainer::NotVideo:
    case VideoContainer::NoDate:
        break;
    }
    return {};
}

// ---- date texts ----

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads up to maxDigits digits at s[i]; false when there is none.
bool number(std::string_view s, size_t& i, int maxDigits, int& out, int* digits = nullptr)
{
    int n = 0, v = 0;
    while (i < s.size() && n < maxDigits && isDigit(s[i])) {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    if (digits)
        *digits = n;
    out = v;
    return n > 0;
}

int monthFromName(std::string_view w)
{
    static constexpr const char* kMonths[12]
        = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    if (w.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        bool same = true;
        for (int k = 0; k < 3; ++k)
            same = same && (w[size_t(k)] | 0x20) == kMonths[m][k];
        if (same)
            return m + 1;
    }
    return 0;
}

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

VideoContainer videoContainer(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot != 4)
        return VideoContainer::NotVideo;
    char ext[4] = {};
    for (int k = 0; k < 3; ++k) {
        const char c = name[dot + 1 + size_t(k)];
        ext[k] = c >= 'a' && c <= 'z' ? char(c - 32) : c;
    }
    const std::string_view e(ext, 3);
    if (e == "MOV" || e == "MP4" || e == "3GP")
        return VideoContainer::IsoMedia;
    if (e == "AVI")
        return VideoContainer::Avi;
    if (e == "WMV")
        return VideoContainer::Asf;
    if (e == "MPG" || e == "FLV")
        return VideoContainer::NoDate;
    return VideoContainer::NotVideo;
}

VideoDate readVideoDate(int fd, uint64_t size, VideoContainer container)
{
    Bytes b(fd, size);
    return readContainer(b, container);
}

VideoDate videoDateFromBytes(std::string_view bytes, VideoContainer container)
{
    Bytes b(bytes);
    return readContainer(b, container);
}

VideoDate parseVideoDateText(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool zoned = false;
    int offset = 0; // seconds east of UTC
    size_t i = 0;
    int digits = 0;
    if (!s.empty() && isDigit(s[0])) {
        // 2019-07-15T23:31:00+0500, 2009:07:15 18:30:00, 2009/07/15 18:30
        if (!number(s, i, 4, year, &digits) || digits != 4 || i >= s.size()
            || std::strchr("-:/", s[i]) == nullptr)
            return {};
        const char sep = s[i++];
        if (!number(s, i, 2, month) || i >= s.size() || s[i++] != sep || !number(s, i, 2, day))
            return {};
        if (i >= s.size() || (s[i] != 'T' && s[i] != ' '))
            return {};
        while (i < s.size() && (s[i] == 'T' || s[i] == ' '))
            ++i;
        if (!number(s, i, 2, hour) || i >= s.size() || s[i++] != ':' || !number(s, i, 2, minute))
            return {};
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!number(s, i, 2, second))
                return {};
            if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
                ++i;
                while (i < s.size() && isDigit(s[i]))
                    ++i;
            }
        }
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i < s.size() && s[i] == 'Z') {
            zoned = true;
        } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            const int sign = s[i++] == '-' ? -1 : 1;
            int hh = 0, mm = 0;
            if (!number(s, i, 2, hh, &digits) || digits != 2)
                return {};
            if (i < s.size() && s[i] == ':')
                ++i;
            if (i < s.size() && isDigit(s[i]) && (!number(s, i, 2, mm, &digits) || digits != 2))
                return {};
            if (hh > 14 || mm > 59)
                return {};
            zoned = true;
            offset = sign * (hh * 3600 + mm * 60);
        }
    } else {
        // Wed Jul 15 18:30:00 2009, and the same without the weekday or with the year before the time.
        bool timeSeen = false;
        while (i < s.size()) {
            if (isAlpha(s[i])) {
                const size_t from = i;
                while (i < s.size() && isAlpha(s[i]))
                    ++i;
                if (month == 0)
                    month = monthFromName(s.substr(from, i - from));
            } else if (isDigit(s[i])) {
                int v = 0;
                number(s, i, 4, v, &digits);
                if (i < s.size() && s[i] == ':' && !timeSeen) {
                    hour = v;
                    ++i;
                    if (!number(s, i, 2, minute))
                        return {};
                    if (i < s.size() && s[i] == ':') {
                        ++i;
                        if (!number(s, i, 2, second))
                            return {};
                    }
                    timeSeen = true;
                } else if (digits == 4 && year == 0) {
                    year = v;
                } else if (digits <= 2 && day == 0) {
                    day = v;
                } else {
                    return {};
                }
            } else {
                ++i;
            }
        }
        if (!timeSeen)
            return {};
    }
    if (year < 100 || year > 9999 || !isValidDay(year, month, day) || hour > 23 || minute > 59 || second > 60)
        return {};
    second = std::min(second, 59); // a leap second reads as the one before it, as file times do
    VideoDate d;
    if (zoned) {
        d.kind = VideoDate::Kind::Instant;
        d.unixSeconds = (dayNumber(year, month, day) - dayNumber(1970, 1, 1)) * 86400 + hour * 3600
            + minute * 60 + second - offset;
    } else {
        d.kind = VideoDate::Kind::WallClock;
        d.wallClock = {year, month, day, hour, minute, second};
    }
    return d;
}

} // namespace lumetra::dates
