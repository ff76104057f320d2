// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Byte-to-text helpers shared by every layer: upper-case hexadecimal, JSON strings, UTF-8 checks and
// the Windows-1252 reading of text that is not UTF-8. Standard library only.

#include <string>
#include <string_view>

namespace lumetra::text {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of one hexadecimal digit (either case), or -1.
constexpr int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two upper-case digits per byte, in order.
void appendHex(std::string& out, std::string_view bytes);
std::string hex(std::string_view bytes);

bool isValidUtf8(std::string_view bytes);
// The length of the valid UTF-8 sequence that begins bytes, or 0 when none does (an overlong form, a
// surrogate, a code point past U+10FFFF, a missing or stray continuation byte, no bytes at all).
size_t utf8SequenceLength(std::string_view bytes);

// A file name's bytes for a one-line message: printable UTF-8 as it is, a line break as \r or \n, a
// backslash doubled, and every other byte (a control character, DEL, a byte of no valid UTF-8
// sequence) as \xHH, so that two different names never read alike.
void appendEscapedPath(std::string& out, std::string_view path);

// Each byte as the Windows-1252 character it stands for, written as UTF-8. The five bytes the code
// page leaves undefined (81, 8D, 8F, 90, 9D) become U+0081... as Windows maps them.
void appendWindows1252(std::string& out, std::string_view bytes);

enum class Charset { Utf8, Windows1252 };

// Appends a quoted JSON string: quotes, backslashes and control characters escaped (\n \r \t, the
// others and DEL as \u00XX). Utf8 copies the other bytes as they are; Windows1252 reads each byte from
// 0x80 up as appendWindows1252 does.
void appendJsonString(std::string& out, std::string_view s, Charset charset = Charset::Utf8);

} // namespace lumetra::text
