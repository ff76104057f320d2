// SPDX-License-Identifier: GPL-3.0-or-later
// The shared byte-to-text helpers: hexadecimal digits and JSON strings, as the EXIF reader, the
// thumbnail cache and the command-line tool write them.
#include "base/TextCodec.h"

#include <gtest/gtest.h>

using namespace lumetra::text;

TEST(TextCodec, HexDigitsBothWays)
{
    EXPECT_EQ(hex(std::string("\x00\x0A\x9F\xFF", 4)), "000A9FFF");
    std::string out = "x";
    appendHex(out, "\x01");
    EXPECT_EQ(out, "x01");
    for (int c = 0; c < 256; ++c) {
        const std::string digits = hex(std::string(1, static_cast<char>(c)));
        EXPECT_EQ(hexValue(digits[0]) * 16 + hexValue(digits[1]), c);
    }
    EXPECT_EQ(hexValue('f'), 15);
    EXPECT_EQ(hexValue('G'), -1);
    EXPECT_EQ(hexValue('/'), -1);
}

TEST(TextCodec, JsonStrings)
{
    struct Case {
        const char* name;
        std::string in;
        Charset charset;
        std::string json;
    } cases[] = {
        {"plain", "abc", Charset::Utf8, R"("abc")"},
        {"quote and backslash", R"(a"b\c)", Charset::Utf8, R"("a\"b\\c")"},
        {"named controls", "\n\r\t", Charset::Utf8, R"("\n\r\t")"},
        {"other controls and DEL", std::string("\0\x01\x1F\x7F", 4), Charset::Utf8,
            R"("\u0000\u0001\u001F\u007F")"},
        {"UTF-8 passes",
            "Pe\xC3\xB1"
            "a",
            Charset::Utf8,
            "\"Pe\xC3\xB1"
            "a\""},
        {"Windows-1252", "\x80\xE9\x9D\"", Charset::Windows1252, "\"\xE2\x82\xAC\xC3\xA9\xC2\x9D\\\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "[";
        appendJsonString(out, c.in, c.charset);
        EXPECT_EQ(out, "[" + c.json);
    }
}

// UTF-8 as its standard draws the line: overlong forms, surrogates and code points past U+10FFFF are
// not UTF-8, nor is a sequence cut short or a continuation byte on its own.
TEST(TextCodec, Utf8SequencesAsTheStandardDefinesThem)
{
    struct Case {
        const char* name;
        std::string bytes;
        size_t length; // of the sequence that begins the bytes
    };
    const Case cases[] = {
        {"ASCII", "a", 1},
        {"two bytes", "\xC3\xB1", 2},
        {"three bytes", "\xE2\x82\xAC", 3},
        {"four bytes", "\xF0\x9F\x98\x80", 4},
        {"largest code point", "\xF4\x8F\xBF\xBF", 4},
        {"overlong two", "\xC0\x80", 0},
        {"overlong three", "\xE0\x80\x80", 0},
        {"overlong four", "\xF0\x80\x80\x80", 0},
        {"surrogate", "\xED\xA0\x80", 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"cut short", "\xE2\x82", 0},
        {"stray continuation", "\x80", 0},
        {"continuation missing",
            "\xC3"
            "a",
            0},
        {"nothing", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8SequenceLength(c.bytes), c.length);
        EXPECT_EQ(isValidUtf8(c.bytes), c.length == c.bytes.size());
        EXPECT_EQ(isValidUtf8("ok " + c.bytes + " ok"), c.length == c.bytes.size());
    }
}
