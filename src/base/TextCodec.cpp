// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/TextCodec.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace lumetra::text {

namespace {

// Code points of the bytes 0x80-0x9F in Windows-1252; 0xA0 up are the Latin-1 ones.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D,
    0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// What one byte becomes in the output: up to 6 bytes (\u00XX), padded to 8 so that every byte is one
// fixed-size copy. Maker notes are tens of kilobytes of random bytes, on which a branch per byte
// mispredicts half the time: on a 40 KB one the tables ran about 20 times (JSON) and 10 times
// (Windows-1252) faster than a branch per byte (bench_exif, BM_*Table against BM_*Branches).
struct Piece {
    char bytes[8];
    // How many of the bytes count; the rest is padding that the next piece overwrites.
    uint8_t length;
};
using PieceTable = std::array<Piece, 256>;

// Appends at p.length, so the piece must start zeroed. Three bytes are enough because no code
// point in the table above passes U+FFFF: byte 0x80 is U+20AC and becomes E2 82 AC.
void putUtf8(Piece& p, char32_t cp)
{
    auto put = [&](unsigned b) { p.bytes[p.length++] = static_cast<char>(b); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}

char32_t windows1252(unsigned char c)
{
    return c >= 0x80 && c < 0xA0 ? kWindows1252High[c - 0x80] : c;
}

PieceTable makeTable(bool json, bool cp1252)
{
    // The zeroed lengths matter: each branch below writes at p.length++.
    PieceTable table {};
    for (int c = 0; c < 256; ++c) {
        Piece& p = table[c];
        // Bytes from 0x80 up are never escaped. Without cp1252 each passes through alone, so a
        // multi-byte UTF-8 sequence comes out intact, and an invalid one is not caught.
        if (c >= 0x80) {
            if (cp1252)
                putUtf8(p, windows1252(static_cast<unsigned char>(c)));
            else
                p.bytes[p.length++] = static_cast<char>(c);
        } else if (!json) {
            p.bytes[p.length++] = static_cast<char>(c);
        } else if (c == '"' || c == '\\') {
            p.bytes[p.length++] = '\\';
            p.bytes[p.length++] = static_cast<char>(c);
        } else if (c == '\n' || c == '\r' || c == '\t') {
            p.bytes[p.length++] = '\\';
            p.bytes[p.length++] = c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
        } else if (c < 0x20 || c == 0x7F) {
            for (const char b : {'\\', 'u', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 15]})
                p.bytes[p.length++] = b;
        } else {
            p.bytes[p.length++] = static_cast<char>(c);
        }
    }
    return table;
}

// widest must be no less than the longest piece in the table, as nothing checks the writes. s must
// not view out's own text, which the resize may move.
void appendThrough(std::string& out, std::string_view s, const PieceTable& table, size_t widest)
{
    const size_t start = out.size();
    // The eight spare bytes hold the padding of the last copy: with two input bytes and widest 6,
    // the second copy starts at 6 at the latest and ends at 14, within 20.
    out.resize(start + s.size() * widest + sizeof(Piece::bytes));
    char* w = out.data() + start;
    for (const char ch : s) {
        const Piece& p = table[static_cast<unsigned char>(ch)];
        std::memcpy(w, p.bytes, sizeof p.bytes);
        w += p.length;
    }
    out.resize(static_cast<size_t>(w - out.data()));
}

} // namespace

void appendHex(std::string& out, std::string_view bytes)
{
    const size_t start = out.size();
    out.resize(start + bytes.size() * 2);
    char* w = out.data() + start;
    for (const char ch : bytes) {
        // A plain char may be signed, and a byte from 0x80 up would then give a negative index.
        const auto c = static_cast<unsigned char>(ch);
        *w++ = kHexDigits[c >> 4];
        *w++ = kHexDigits[c & 15];
    }
}

std::string hex(std::string_view bytes)
{
    std::string out;
    appendHex(out, bytes);
    return out;
}

size_t utf8SequenceLength(std::string_view s)
{
    if (s.empty())
        return 0;
    const auto b = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
    // The size is tested before the byte is read, so a sequence cut off by the end of the text
    // gives 0 instead of reading past it.
    const auto in
        = [&](size_t i, unsigned lo, unsigned hi) { return i < s.size() && b(i) >= lo && b(i) <= hi; };
    const unsigned c = b(0);
    if (c < 0x80)
        return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF)
        return in(1, 0x80, 0xBF) ? 2 : 0;
    // The second byte's range leaves out overlong forms (E0, F0), surrogates (ED) and code points
    // past U+10FFFF (F4).
    if (c >= 0xE0 && c <= 0xEF) {
        // For example, E0 9F BF would spell U+07FF, which fits in two bytes, and ED A0 80 would
        // spell the surrogate U+D800.
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return in(1, lo, hi) && in(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return in(1, lo, hi) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    }
    // Reached by stray continuation bytes, C0, C1 and everything from F5 up.
    return 0;
}

// Empty text is valid. ASCII bytes skip the sequence check.
bool isValidUtf8(std::string_view s)
{
    while (!s.empty()) {
        const size_t n = static_cast<unsigned char>(s[0]) < 0x80 ? 1 : utf8SequenceLength(s);
        if (n == 0)
            return false;
        s.remove_prefix(n);
    }
    return true;
}

void appendEscapedPath(std::string& out, std::string_view path)
{
    while (!path.empty()) {
        const unsigned char c = static_cast<unsigned char>(path[0]);
        if (c == '\r' || c == '\n' || c == '\\') {
            out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : "\\\\";
            path.remove_prefix(1);
            continue;
        }
        const size_t n = utf8SequenceLength(path);
        // The length alone is not enough: control characters and DEL are valid one-byte sequences
        // too.
        if (n > 0 && c >= 0x20 && c != 0x7F) {
            out.append(path.data(), n);
            path.remove_prefix(n);
            continue;
        }
        // Only one byte is consumed, so reading resumes at the next: E2 82 followed by A gives
        // \xE2\x82A.
        out += "\\x";
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 15];
        path.remove_prefix(1);
    }
}

void appendWindows1252(std::string& out, std::string_view bytes)
{
    static const PieceTable kTable = makeTable(false, true);
    // Three is the widest UTF-8 form putUtf8 writes.
    appendThrough(out, bytes, kTable, 3);
}

void appendJsonString(std::string& out, std::string_view s, Charset charset)
{
    // Both tables are built once, on the first call, whichever charset it asks for.
    static const PieceTable kUtf8 = makeTable(true, false), kWindows1252 = makeTable(true, true);
    out += '"';
    appendThrough(out, s, charset == Charset::Utf8 ? kUtf8 : kWindows1252, 6);
    out += '"';
}

} // namespace lumetra::text
