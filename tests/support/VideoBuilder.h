// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Video containers built byte by byte, with only the boxes and chunks that carry a date: QuickTime /
// ISO base media boxes, RIFF AVI chunks and ASF objects. Lengths are whatever the caller writes, so
// that a test can damage them. Standard library only.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace videobuild {

inline std::string be32(uint64_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline std::string be64(uint64_t v)
{
    return be32(v >> 32) + be32(v & 0xFFFFFFFFu);
}

inline std::string le32(uint64_t v)
{
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

inline std::string le64(uint64_t v)
{
    return le32(v & 0xFFFFFFFFu) + le32(v >> 32);
}

// ---- ISO base media ----

inline std::string box(std::string_view type, std::string_view content)
{
    return be32(8 + content.size()) + std::string(type) + std::string(content);
}

// A box with its size in the 64-bit field (the 32-bit one reads 1).
inline std::string box64(std::string_view type, std::string_view content)
{
    return be32(1) + std::string(type) + be64(16 + content.size()) + std::string(content);
}

// The movie header, its creation time in seconds since 1904 (version 1: 64 bits).
inline std::string mvhd(uint64_t created, int version = 0)
{
    std::string c(1, char(version));
    c += std::string(3, '\0');
    c += version == 1 ? be64(created) + be64(created) : be32(created) + be32(created);
    c += std::string(80, '\0'); // time scale, duration, rate, matrix...: unread
    return box("mvhd", c);
}

// moov/meta with Apple's keys and their text values; an ISO meta (fullBox) has version and flags.
inline std::string keysMeta(
    std::initializer_list<std::pair<std::string_view, std::string_view>> items, bool fullBox = false)
{
    std::string keys = be32(0) + be32(items.size());
    std::string ilst;
    uint32_t index = 0;
    for (const auto& [key, value] : items) {
        keys += be32(8 + key.size()) + "mdta" + std::string(key);
        ilst += box(be32(++index), box("data", be32(1) + be32(0) + std::string(value)));
    }
    const std::string hdlr = box("hdlr", be32(0) + be32(0) + "mdta" + std::string(12, '\0') + '\0');
    return box("meta", (fullBox ? be32(0) : std::string()) + hdlr + box("keys", keys) + box("ilst", ilst));
}

inline std::string ftyp(std::string_view brand = "qt  ")
{
    return box("ftyp", std::string(brand) + be32(0) + std::string(brand));
}

// Seconds since 1904 of a moment given in seconds since 1970.
constexpr uint64_t quickTime(int64_t unixSeconds)
{
    return uint64_t(unixSeconds + 2082844800);
}

// ---- RIFF AVI ----

inline std::string chunk(std::string_view id, std::string_view data)
{
    std::string c = std::string(id) + le32(data.size()) + std::string(data);
    if (data.size() % 2)
        c += '\0';
    return c;
}

inline std::string list(std::string_view type, std::string_view chunks)
{
    return chunk("LIST", std::string(type) + std::string(chunks));
}

inline std::string avi(std::string_view chunks)
{
    return "RIFF" + le32(4 + chunks.size()) + "AVI " + std::string(chunks);
}

// ---- ASF ----

// The header object holding a File Properties Object whose creation date is in 100 ns since 1601.
inline std::string asf(uint64_t created)
{
    static constexpr unsigned char kHeader[16]
        = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    static constexpr unsigned char kFileProperties[16]
        = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    std::string props(reinterpret_cast<const char*>(kFileProperties), 16);
    const std::string body = std::string(16, '\x11') + le64(0) + le64(created) + std::string(48, '\0');
    props += le64(24 + body.size()) + body;
    std::string h(reinterpret_cast<const char*>(kHeader), 16);
    h += le64(30 + props.size()) + le32(1) + "\x01\x02" + props;
    return h;
}

// 100 ns ticks since 1601 of a moment given in seconds since 1970.
constexpr uint64_t asfTicks(int64_t unixSeconds)
{
    return uint64_t(unixSeconds + 11644473600) * 10000000;
}

} // namespace videobuild
