// SPDX-License-Identifier: GPL-3.0-or-later
// The EXIF reader against files built byte by byte: header steps, value decoding, the walk,
// interpretation, the report, JSON, and malformed input.
#include "ExifFixtures.h"
#include "exif/mdlExif.h"
#include "support/ExifBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <tuple>

using namespace mdlExif;
using namespace exifbuild;
namespace fs = std::filesystem;

namespace {

// Builds an expected value holding decoded text. The false flag is what separates it from H, whose
// text is bytes spelled out in hex digits, so an expectation states both the characters and which
// of the two forms the decoder chose.
ExifValue T(std::string s)
{
    return ExifText {std::move(s), false};
}
ExifValue H(std::string s)
{
    return ExifText {std::move(s), true};
}

// A read with its parts at hand, the status text as the report shows it.
struct Read {
    // Members are initialised in the order they are declared, and result is declared first, so by
    // the time the other initialisers run the value has already moved out of r into result. They
    // therefore read the member, not the parameter; declaring result further down would make them
    // read it before it exists.
    explicit Read(ExifResult r)
        : result(std::move(r))
        , status(fStatusText(result))
        , entries(result ? result->entries : std::vector<ExifEntry> {})
        , header(result ? result->header : result.error().header)
        , complete(result && result->bolWalkComplete)
    {
    }
    ExifResult result;
    std::string status;
    // Empty when the header steps failed, because the error side of ExifResult carries a header
    // but no entries. Tests that index into it first assert that it is not empty or has the
    // expected size.
    std::vector<ExifEntry> entries;
    ExifHeader header;
    // False in two different cases: the header steps failed, or they succeeded and the walk
    // stopped part way. Only status tells them apart: an empty status with complete false means
    // that entries holds a partial list.
    bool complete = false;
};

Read fRead(std::string_view bytes)
{
    return Read(fGetExifFromBytes(bytes));
}

// Unlike the function of the same name in the fixtures, this one gives no leading space. Callers
// that build fixture names add the space themselves, and others use the result bare, as in
// "II.jpg".
std::string fOrder(bool intel)
{
    return intel ? "II" : "MM";
}

// A folder that disappears with the test.
class TempDir {
public:
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer that
    // ends in them; the string is edited in place and then kept as the path. A failure throws,
    // which gtest reports as a failure of the test that made the object.
    TempDir()
    {
        std::string tmpl = (fs::temp_directory_path() / "exif_tests_XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp");
        m_path = tmpl;
    }
    // Takes the whole folder with whatever the test put in it, pipes and links included.
    // remove_all deletes a symbolic link itself and does not follow it, so a link to a device
    // leaves the device alone.
    ~TempDir() { fs::remove_all(m_path); }
    // Writes bytes unchanged and returns the full path. The stream is a temporary that closes at
    // the end of its statement, so the data is in the file before the path reaches the caller.
    // Writing the same name twice replaces the first file, which is why loops over many inputs
    // number their files.
    std::string fWrite(const std::string& name, std::string_view bytes) const
    {
        const fs::path p = m_path / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return p.string();
    }
    const fs::path& fPath() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

// ---- format detection and the EXIF segment ----

TEST(ExifHeader, FindsTheExifSegmentByFollowingTheJpegSegments)
{
    const std::string tiff = fBuildTiff(fCameraTiff({})).bytes;
    const std::string xmp = fSegment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>");
    // An APP0 whose thumbnail bytes hold FF E1 before the real APP1.
    const std::string app0 = fJfif(std::string("\x10\xFF\xE1\x00\x10"
                                               "Exif\0\0\x99",
        12));
    struct Case {
        const char* name;
        std::string bytes;
        std::string status;
        // Where the FF of the APP1 marker stands, counted from the start of the file. With nothing
        // before it that is 2, just after FF D8; each segment in front adds its full size. It is
        // -1 when no APP1 was met, and it is still set when the APP1 found holds XMP, so a failed
        // read can have a position too.
        int64_t app1;
    } cases[] = {
        {"EXIF first", fJpeg(tiff), "", 2},
        {"JFIF then EXIF", fJpeg(tiff, {fJfif()}), "", 2 + int64_t(fJfif().size())},
        {"XMP first, EXIF second", fJpeg(tiff, {xmp}), "", 2 + int64_t(xmp.size())},
        {"FF E1 inside an APP0 thumbnail", fJpeg(tiff, {app0}), "", 2 + int64_t(app0.size())},
        {"XMP only", fJpeg("", {xmp}), std::string(kApp1NotExif), 2},
        {"no APP1 before the image data", fJpeg("", {fJfif()}), std::string(kNoExif), -1},
        // The EXIF segment after SOS is image data, not a header.
        {"APP1 after SOS", fJpeg("", {}, "\xFF\xDA\x00\x02" + fSegment(0xE1, "Exif\0\0" + tiff)),
            std::string(kNoExif), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = fRead(c.bytes);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.header.App1Position, c.app1);
        if (c.status.empty()) {
            // Ten bytes separate the marker from the TIFF header: two of marker, two of length and
            // six for "Exif" with its two zero bytes. An APP1 at 2 therefore gives a TIFF offset
            // of 12.
            EXPECT_EQ(r.header.TiffOffset, c.app1 + 10);
            // Must stop the test here, since the next check reads the first entry.
            ASSERT_FALSE(r.entries.empty());
            EXPECT_EQ(r.entries[0].Name, "Camera Make");
        } else {
            EXPECT_TRUE(r.entries.empty());
        }
    }
}

// Runs each broken chain through both the full read and the dates-only read, which have to recover
// alike. One of the chains shows why a wrong length matters: APP0's length field, at bytes 4 and
// 5, is set to the SOS position less 4, so following it leads to 4 + (sos - 4), exactly the SOS
// marker, past the EXIF segment. The expected position is still the real APP1.
TEST(ExifHeader, BrokenSegmentChainFallsBackToThePlainSearch)
{
    for (const exiftest::SegmentFault& c : exiftest::fSegmentFaults()) {
        SCOPED_TRACE(c.name);
        const Read r = fRead(c.bytes);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.header.App1Position, c.app1);
        const ExifDates dates = fExifDatesFromBytes(c.bytes);
        if (c.status.empty()) {
            // The fallback only locates the segment. Once it is found, the directories are
            // expected to be read to the end as in an intact file.
            EXPECT_TRUE(r.complete);
            EXPECT_EQ(r.entries.empty() ? "" : r.entries[0].Name, "Camera Make");
            // The date analysis finds the capture date instead of declaring a conflict.
            EXPECT_EQ(dates.DateTimeOriginal, (lumetra::WallClock {2009, 7, 15, 18, 30, 0}));
        } else {
            EXPECT_TRUE(r.entries.empty());
            // A default ExifDates has no dates and hasTags false, so this also checks that the
            // failed search does not claim to have seen tags.
            EXPECT_EQ(dates, ExifDates {});
        }
    }
}

// Checks the header step alone, without a walk. The first two inputs are the smallest complete
// TIFFs: eight bytes of header, a directory count of zero and a zero next offset, 14 bytes in all.
// The offset bytes 08 00 00 00 after II and 00 00 00 08 after MM must both come out as 8. Unknown
// first bytes and a wrong number after a valid byte order mark give different statuses.
TEST(ExifHeader, TiffHeaderFixesByteOrderAndFirstIfd)
{
    struct Case {
        std::string bytes;
        std::string status;
        bool intel;
        int64_t ifd0;
    } cases[] = {
        {std::string("II\x2A\0\x08\0\0\0\0\0\0\0\0\0", 14), "", true, 8},
        {std::string("MM\0\x2A\0\0\0\x08\0\0\0\0\0\0", 14), "", false, 8},
        {std::string("MM\0\x2B\0\0\0\x08", 8), std::string(kNotTiff), false, -1},
        {std::string("MI\0\x2A\0\0\0\x08", 8), std::string(kUnrecognised), false, -1},
        {std::string("\x89PNG\r\n", 6), std::string(kUnrecognised), false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto r = fReadHeader(c.bytes);
        // The header is available on both sides of the result, so the offsets can be checked for
        // failures too; one that was never reached stays at -1.
        const ExifHeader h = r ? *r : r.error().header;
        EXPECT_EQ(r ? "" : std::string(fStatusText(r.error().failure)), c.status);
        EXPECT_EQ(h.Ifd0Offset, c.ifd0);
        if (c.status.empty()) {
            EXPECT_EQ(h.IntelOrder, c.intel);
            // In a bare TIFF the header opens the file, so the offset is 0 and there is no APP1 to
            // give a position for.
            EXPECT_EQ(h.TiffOffset, 0);
            EXPECT_EQ(h.App1Position, -1);
        }
    }
}

// ---- value decoding, both byte orders ----

struct ValueCase {
    const char* name;
    // Placed second in IFD0, after a fixed Orientation entry, so the decoded result is looked up
    // at index 1.
    Entry entry;
    ExifValue ii, mm; // expected Value per byte order
    bool outside; // Offset set
    // Not always the count written in the file. A user comment has its eight-byte code header
    // taken off: 20 bytes stored give 12, and the six-byte one, shorter than that header, gives 0
    // and not a negative number. The text "ab" has count 3, its NUL included, although its value
    // keeps all four inline bytes.
    uint32_t count; // expected Count
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the same namespace
// as ValueCase. Without it a failing case would be shown as a dump of the structure's bytes.
void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

// Carries no state of its own; it exists to give the parameterised test its GetParam and a suite
// name to instantiate.
class ExifValueDecoding : public ::testing::TestWithParam<ValueCase> { };

// Writes each case as a TIFF in both byte orders and reads it back. Checking the entry count and
// the complete walk before the value makes sure that index 1 really is the entry under test.
TEST_P(ExifValueDecoding, DecodesLikeTheFieldTypeSays)
{
    const ValueCase& c = GetParam();
    for (const bool intel : {true, false}) {
        SCOPED_TRACE(fOrder(intel));
        Tiff t {.intel = intel};
        t.chain = {Ifd {{fShort(0x0112, {1}), c.entry}}};
        const Built b = fBuildTiff(t);
        const Read r = fRead(b.bytes);
        ASSERT_EQ(r.status, "");
        ASSERT_TRUE(r.complete);
        ASSERT_EQ(r.entries.size(), 2u);
        const ExifEntry& e = r.entries[1];
        // Four upper-case digits and the closing NUL. Codes are compared as exact text elsewhere,
        // so 010F must keep its leading zero and its capital F.
        char code[5];
        std::snprintf(code, sizeof code, "%04X", c.entry.tag);
        EXPECT_EQ(e.Code, code);
        EXPECT_EQ(e.Type, c.entry.type);
        EXPECT_EQ(e.Count, c.count);
        EXPECT_EQ(e.Value, intel ? c.ii : c.mm);
        EXPECT_EQ(e.Offset.has_value(), c.outside);
        if (c.outside) {
            // The data area of IFD0 starts right after its two entries and next offset.
            const int64_t data = 8 + 2 + 24 + 4;
            // With two entries the data area starts at 8 + 2 + 24 + 4 = 38. The reported offset is
            // that of the value shown, so for a user comment it is 46, past the code header. The
            // comment of only six bytes is expected to give 46 as well.
            EXPECT_EQ(*e.Offset, c.entry.tag == 0x9286 ? data + 8 : data);
        }
    }
}

// The expectations follow a few rules. One SHORT or LONG is a number and two SHORTs are shown as a
// pair, but longer runs become hex in file order: 8, 8, 0x0108 is 080008000801 under II. Inline
// BYTE values are the exception, shown as one 32-bit number read in the file's order, so FF 01
// with two padding zeros gives 000001FF under II and FF010000 under MM. BYTE values stored outside
// keep their file order in both. Of several RATIONALs only the first is kept, unreduced, as in
// 10/2500.
INSTANTIATE_TEST_SUITE_P(Types, ExifValueDecoding,
    ::testing::Values(ValueCase {"ASCII outside", fAscii(0x010F, "Canon"), T(std::string("Canon\0", 6)),
                          T(std::string("Canon\0", 6)), true, 6},
        ValueCase {"ASCII inside keeps all four bytes", fAscii(0x010F, "ab"), T(std::string("ab\0\0", 4)),
            T(std::string("ab\0\0", 4)), false, 3},
        ValueCase {"UNDEFINED inside", fUndefined(0x9000, "0220"), T("0220"), T("0220"), false, 4},
        ValueCase {"user comment skips its code header",
            fUndefined(0x9286, std::string("ASCII\0\0\0hello world!", 20)), T("hello world!"),
            T("hello world!"), true, 12},
        ValueCase {"user comment shorter than its code header", fUndefined(0x9286, "ASCII\0"), T(""), T(""),
            true, 0},
        ValueCase {"SHORT", fShort(0x0112, {6}), int64_t(6), int64_t(6), false, 1},
        ValueCase {"SSHORT", fShort(0x9204, {0xFFFE}, 8), int64_t(-2), int64_t(-2), false, 1},
        ValueCase {"SHORT count 2 shows both", fShort(0x0212, {2, 1}), T("2 1"), T("2 1"), false, 2},
        ValueCase {"SSHORT count 2 shows both signed", fShort(0x0212, {0xFFFF, 5}, 8), T("-1 5"), T("-1 5"),
            false, 2},
        ValueCase {"SHORT count 3 is hex in file order", fShort(0x0102, {8, 8, 0x0108}), H("080008000801"),
            H("000800080108"), true, 3},
        ValueCase {"LONG", fLong(0xA002, {4000}), int64_t(4000), int64_t(4000), false, 1},
        ValueCase {"SLONG", fLong(0x9204, {0xFFFFFFFB}, 9), int64_t(-5), int64_t(-5), false, 1},
        ValueCase {"LONG count 2 is hex", fLong(0x0111, {1, 2}), H("0100000002000000"), H("0000000100000002"),
            true, 2},
        ValueCase {
            "RATIONAL", fRational(0x011A, {{72, 1}}), ExifRational {72, 1}, ExifRational {72, 1}, true, 1},
        ValueCase {"RATIONAL count 3 gives the first", fRational(0x0002, {{10, 2500}, {7, 1}, {9, 9}}),
            ExifRational {10, 2500}, ExifRational {10, 2500}, true, 3},
        ValueCase {"SRATIONAL", fRational(0x9204, {{0xFFFFFFFF, 3}}, 10), ExifRational {-1, 3},
            ExifRational {-1, 3}, true, 1},
        ValueCase {"BYTE count 4 inside", fByte(0x0000, std::string("\x02\x02\0\0", 4)), H("00000202"),
            H("02020000"), false, 4},
        ValueCase {
            "SBYTE count 2 inside", fByte(0x0005, "\xFF\x01", 6), H("000001FF"), H("FF010000"), false, 2},
        ValueCase {
            "BYTE outside", fByte(0xA302, "\x01\x02\x03\x04\xAB"), H("01020304AB"), H("01020304AB"), true, 5},
        ValueCase {
            "FLOAT has no value", fRaw(0x9201, 11, 1, 0x3F800000), ExifValue {}, ExifValue {}, false, 1},
        ValueCase {"DOUBLE has no value", fRaw(0x9202, 12, 1, 0x40), ExifValue {}, ExifValue {}, false, 1}));

// ---- the walk ----

TEST(ExifWalk, ReadsIfd0ThenItsExifDirectoryThenIfd1)
{
    for (const bool intel : {true, false}) {
        SCOPED_TRACE(fOrder(intel));
        Tiff t {.intel = intel};
        Ifd ifd0 {{fAscii(0x010F, "Make")}};
        ifd0.entries.push_back(fShort(0xA401, {1})); // not in the table
        // Four directories in the main chain, the third of them empty. An empty directory must not
        // be taken for the end of the chain, so the fourth one's 0100 has to appear.
        t.chain = {ifd0, Ifd {{fShort(0x0103, {6})}}, Ifd {}, Ifd {{fShort(0x0100, {160})}}};
        // The sub-directory's own next field is never followed.
        t.exif = Ifd {.entries = {fUndefined(0x9000, "0230")}, .next = 12345};
        // The 12345 given as the sub-directory's next offset lies outside this small file, so
        // following it would end the walk early and the check of complete would catch it.
        const Read r = fRead(fBuildTiff(t).bytes);
        EXPECT_TRUE(r.complete);
        std::vector<std::string> codes, names;
        for (const ExifEntry& e : r.entries) {
            codes.push_back(e.Code);
            names.push_back(e.Name);
        }
        // All of IFD0 is listed before the EXIF directory is entered: A401 stands after 8769 but
        // still comes before 9000. Only then does the walk go on to IFD1. The code missing from
        // the tag table keeps its entry and uses the code itself as its name.
        EXPECT_EQ(codes, (std::vector<std::string> {"010F", "8769", "A401", "9000", "0103", "0100"}));
        EXPECT_EQ(names,
            (std::vector<std::string> {
                "Camera Make", "Exif Offset", "A401", "Exif Version", "Compression", "Image Width"}));
    }
}

// The next offset 0x7FFF0000 points far beyond the file, after both entries have been read. The
// header was good, so the status stays empty, and the entries survive without interpretation.
TEST(ExifWalk, FailureKeepsEntriesReadBeforeAndInterpretsNone)
{
    Tiff t {.intel = true};
    t.chain
        = {Ifd {.entries = {fShort(0x0112, {6}), fAscii(0x0132, "2009:07:15 18:30:00")}, .next = 0x7FFF0000}};
    const Read r = fRead(fBuildTiff(t).bytes);
    EXPECT_EQ(r.status, "");
    EXPECT_FALSE(r.complete);
    ASSERT_EQ(r.entries.size(), 2u);
    for (const ExifEntry& e : r.entries)
        EXPECT_TRUE(fVacio(e.Interpreted)) << e.Code;
    // With nothing interpreted the report falls back to raw values: 6 in place of "Rotate 90", and
    // the date with its colons. A complete walk would have given 15/07/2009 18:30:00.
    EXPECT_EQ(fExifReport(r.entries), std::string("Orientation: 6\r\nDate Time: 2009:07:15 18:30:00\r\n"));
}

TEST(ExifWalk, BadInputGivesStatusOrPartialListQuickly)
{
    for (const exiftest::BadInput& c : exiftest::fBadInputs()) {
        SCOPED_TRACE(c.name);
        // The measured time covers the read and the report, since a huge entry list could be slow
        // in either. The calls after the checks are outside it.
        const auto start = std::chrono::steady_clock::now();
        const Read r = fRead(c.bytes);
        const std::string report = fExifReport(r.entries);
        const auto ms
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, c.status);
        // Not set for inputs that fail in the header steps, where there is no walk to judge; the
        // entry count below is likewise compared only when the table gives one.
        if (c.walkComplete) {
            EXPECT_EQ(r.complete, *c.walkComplete);
        }
        if (c.entries) {
            EXPECT_EQ(r.entries.size(), *c.entries);
        }
        if (!r.complete) {
            for (const ExifEntry& e : r.entries)
                EXPECT_TRUE(fVacio(e.Interpreted)) << e.Code;
        }
        // Even a file with no entries at all yields text, because the report of an empty list is
        // its "nothing found" message.
        EXPECT_FALSE(report.empty());
        // A damaged file that sends the walk round a loop or through millions of entries takes
        // seconds; a sound walk takes well under a millisecond. The bound sits far from both, so a
        // loaded machine or a sanitizer build cannot make it fail by itself.
        EXPECT_LT(ms, 500.0);
        // What the thumbnailer asks must not trip over it either.
        (void)fThumbnailJpeg(c.bytes);
        (void)fOrientation(c.bytes);
    }
}

TEST(ExifWalk, ImpossibleDatesAndOddTextsStayRaw)
{
    // Kept in a named variable because the iterator found below points into it. The lookup is by
    // exact name, so renaming the fixture means changing the name here as well.
    const auto inputs = exiftest::fBadInputs();
    const auto it = std::find_if(inputs.begin(), inputs.end(),
        [](const auto& c) { return c.name == "odd ASCII and impossible dates II"; });
    ASSERT_NE(it, inputs.end());
    const Read r = fRead(it->bytes);
    ASSERT_TRUE(r.complete);
    // The NUL inside "in\0ner" is dropped and a text of spaces shows as blank. The offset 140 is
    // the sum of 8 + 2 + 5 × 12 + 4 = 74 and the values of IFD0, 18 + 8 + 20 + 20, the seven-byte
    // model being padded to 8. Month 13 and 31 February stay as written. The last date starts with
    // B2 B0 B0, which are the digits 2, 0, 0 with their top bit set; they must show as the
    // characters they are in Windows-1252 and not be turned into a year.
    std::string report = fExifReport(r.entries);
    EXPECT_EQ(report,
        "Camera Make: no terminating NUL\r\n"
        "Camera Model: inner\r\n"
        "Date Time: 0000:00:00 00:00:00\r\n"
        "Software: \r\n"
        "Exif Offset: 140\r\n"
        "Date Time Original: 2009:13:15 18:30:00\r\n"
        "Date Time Digitized: 2009:02:31 18:30:00\r\n"
        "Exif Version: \xC3\x83\xC2\xA9t\xC3\xA9\r\n" // not UTF-8: every byte read as Windows-1252
        "Date Time Original: \xC2\xB2\xC2\xB0\xC2\xB0"
        "9:07:15 18:30:00\r\n");
}

TEST(ExifWalk, EmptyExifPointerIsNotFollowedAndDigitsAre)
{
    const auto inputs = exiftest::fBadInputs();
    auto fFind = [&](const std::string& name) {
        const auto it
            = std::find_if(inputs.begin(), inputs.end(), [&](const auto& c) { return c.name == name; });
        // An ASSERT cannot be used in a lambda that returns a value, so a missing fixture is only
        // recorded here. The empty input returned in its place fails in the header, and the
        // caller's assertion on complete then ends the test before it reads any entry.
        EXPECT_NE(it, inputs.end()) << name;
        return fRead(it == inputs.end() ? std::string_view() : std::string_view(it->bytes));
    };
    for (const std::string o : {" II", " MM"}) {
        for (const int type : {13, 11, 12, 0, 16}) {
            SCOPED_TRACE(std::to_string(type) + o);
            const Read r = fFind("EXIF pointer of type " + std::to_string(type) + o);
            ASSERT_TRUE(r.complete);
            ASSERT_EQ(r.entries.size(), 3u);
            EXPECT_EQ(r.entries[0].Code, "0112");
            EXPECT_EQ(fValueText(r.entries[0].Interpreted), "Rotate 270");
            EXPECT_EQ(r.entries[1].Code, "8769");
            EXPECT_EQ(r.entries[1].Type, uint32_t(type));
            // The entry is still listed, with its type, although it has no decoded value. Being
            // empty is what keeps the pointer from being followed; the raw field holds 8, the
            // offset of IFD0 itself.
            EXPECT_TRUE(fVacio(r.entries[1].Value));
            EXPECT_EQ(r.entries[2].Code, "0103"); // IFD1, reached through IFD0's next offset
            EXPECT_EQ(fValueText(r.entries[2].Interpreted), "JPEG");
        }
        SCOPED_TRACE(o);
        // The sub-directory starts at 8 + 2 + 24 + 4 = 38, so the pointer's four bytes are the
        // characters "0038". They are kept as text in the entry and yet lead to the directory that
        // holds 9000.
        const Read r = fFind("EXIF pointer of decimal digits" + o);
        ASSERT_TRUE(r.complete);
        ASSERT_EQ(r.entries.size(), 3u);
        EXPECT_EQ(r.entries[1].Type, 7u);
        EXPECT_TRUE(std::holds_alternative<ExifText>(r.entries[1].Value));
        EXPECT_EQ(r.entries[2].Code, "9000");
        EXPECT_EQ(fValueText(r.entries[2].Interpreted), "2.30");
    }
}

// ---- interpretation ----

TEST(ExifInterpret, NamedValuesUnitsVersionsAndDates)
{
    // Cases are keyed by the tag's name. They fix the difference between a value outside a named
    // list, which shows "Undefined", and one that cannot be interpreted, which stays empty. A hex
    // text is compared as the number it spells, so 00000008 is orientation 8. Dates have to exist:
    // 29 February is taken for 2008 and refused for 2009, and hour 24 and year 99 are refused. A
    // time of midnight is left out of the text.
    struct Case {
        const char* name;
        ExifValue value;
        std::optional<std::string> shown; // report text of Interpreted; nullopt when it stays empty
    } cases[] = {
        {"Orientation", int64_t(6), "Rotate 90"},
        {"Orientation", int64_t(9), "Undefined"},
        {"Orientation", int64_t(0), "Undefined"},
        {"Orientation", H("000600010001"), "Undefined"}, // three components
        {"Orientation", H("00000008"), "Rotate 270"}, // a BYTE value compares as the number it spells
        {"Metering Mode", int64_t(255), "Other"},
        {"Metering Mode", int64_t(254), "Undefined"},
        {"Metering Mode", int64_t(2), "Centre Weighted Average"},
        {"Flash", int64_t(16), "Undefined"},
        {"Flash", int64_t(5), "Flash fired, but no strobe bounce detected"},
        {"Color Space", int64_t(65535), "Uncalibrated"},
        {"Color Space", int64_t(2), "Undefined"},
        {"Compression", int64_t(6), "JPEG"},
        {"Photometric Interpretation", int64_t(2), "RGB"},
        {"Planar Configuration", int64_t(2), "Planes"},
        {"Resolution Unit", int64_t(2), "inch"},
        {"Focal Plane Resolution Unit", int64_t(4), "undefined"},
        {"Focal Plane Resolution Unit", int64_t(3), "cm"},
        {"Exif Version", T("0230"), "2.30"},
        {"Flash Pix Version", T("0100"), "1.00"},
        {"Interoperability Version", T("AB00"), std::nullopt},
        {"Date Time Original", T(std::string("2009:07:15 18:30:00\0", 20)), "15/07/2009 18:30:00"},
        {"Date Time", T(std::string("2010:01:01 00:00:00\0", 20)), "01/01/2010"},
        {"Date Time Digitized", T(std::string("2008:02:29 23:59:59\0", 20)), "29/02/2008 23:59:59"},
        {"Date Time", T(std::string("    :  :     :  :  \0", 20)), std::nullopt},
        {"Date Time", T(std::string("0000:00:00 00:00:00\0", 20)), std::nullopt},
        {"Date Time", T("2009:13:01 10:00:00"), std::nullopt},
        {"Date Time", T("2009:02:29 10:00:00"), std::nullopt},
        {"Date Time", T("2009:07:15 24:00:00"), std::nullopt},
        {"Date Time", T("0099:07:15 10:00:00"), std::nullopt},
        {"Date Time", T("2009-07-15 10:00:00"), std::nullopt},
        {"Date Time", T("2009:07:15 10:00:00 junk"), std::nullopt},
        // Written day first: once the first two colons are slashes, a plain day/month/year.
        {"Date Time Original", T(std::string("15:07:2009 18:30:00\0", 20)), "15/07/2009 18:30:00"},
        {"Date Time", T("5:7:2009 08:05:00"), "05/07/2009 08:05:00"},
        {"Date Time", T("15:07:2009"), "15/07/2009"},
        {"Date Time", T("31:02:2009 10:00:00"), std::nullopt},
        {"Date Time", T("15:13:2009 10:00:00"), std::nullopt},
        {"Date Time", T("15:07:09 10:00:00"), std::nullopt},
        {"Date Time", T("115:07:2009 10:00:00"), std::nullopt},
        {"Date Time", T("00:00:0000 00:00:00"), std::nullopt},
        {"9010", int64_t(6), std::nullopt}, // not in the table
        {"Orientation", ExifValue {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + fDisplayText(c.value));
        // A single hand-made entry with only a name and a value is enough: interpretation works on
        // the list in place and needs neither a file nor the tag code.
        std::vector<ExifEntry> entries(1);
        entries[0].Name = c.name;
        entries[0].Value = c.value;
        fInterpretExif(entries);
        if (c.shown)
            EXPECT_EQ(fValueText(entries[0].Interpreted), *c.shown);
        else
            EXPECT_TRUE(fVacio(entries[0].Interpreted));
    }
}

// The table above compares text only, which a formatted string would satisfy too. This one
// requires the interpreted value to be a WallClock, since other code compares and reuses it as a
// date.
TEST(ExifInterpret, DatesBecomeDateTimeValues)
{
    std::vector<ExifEntry> entries(1);
    entries[0].Name = "Date Time Original";
    entries[0].Value = T(std::string("2009:07:15 18:30:00\0", 20));
    fInterpretExif(entries);
    EXPECT_EQ(entries[0].Interpreted, ExifValue(lumetra::WallClock {2009, 7, 15, 18, 30, 0}));
}

TEST(ExifTag, TableAndLookup)
{
    const auto& table = fTagTable();
    ASSERT_EQ(table.size(), 106u);
    // The set has as many members as the table has rows only if no code appears twice.
    std::set<std::string_view> codes;
    for (const ExifTag& t : table)
        codes.insert(t.Code);
    EXPECT_EQ(codes.size(), 106u);
    EXPECT_EQ(table.front().Code, "010E");
    EXPECT_EQ(table.back().Name, "Subject Location 2");
    EXPECT_EQ(fTagName("0115"), "Sample Per Pixel");
    EXPECT_EQ(fTagName("83BB"), "IPTC_NAA");
    EXPECT_EQ(fTagName("A401"), "A401");
    EXPECT_EQ(fTagName("010f"), "010f"); // codes compare exactly
}

// The order flag says how to read the digits: "0801" is 0x0108 in Intel order, where the first
// byte is the low one, and 0x0801 otherwise. Text with too few digits or with a character that is
// not a hex digit gives no value instead of a partial number. Zero bytes survive in both
// directions, which is why the strings here are built with explicit lengths.
TEST(ExifHex, HexTextHelpers)
{
    EXPECT_EQ(fHex(std::string("\x0A\xFF\0", 3)), "0AFF00");
    EXPECT_EQ(fHex16(true, "0801"), 0x0108u);
    EXPECT_EQ(fHex16(false, "0801"), 0x0801u);
    EXPECT_EQ(fHex32(true, "08000000"), 8u);
    EXPECT_EQ(fHex32(false, "FFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(fHex32(false, "0800"), std::nullopt);
    EXPECT_EQ(fHex16(false, "0G00"), std::nullopt);
    EXPECT_EQ(fHexToText("4578696600"), std::string("Exif\0", 5));
}

// ---- the report ----

TEST(ExifReport, CameraPhotoReportLineByLine)
{
    for (const bool intel : {true, false}) {
        SCOPED_TRACE(fOrder(intel));
        Tiff t = fCameraTiff({.intel = intel, .orientation = 6, .dateTime = "2010:01:01 00:00:00"});
        // The first two entries of the camera's IFD0 are its make and model, replaced by position.
        // A change in the order fCameraTiff uses would overwrite other tags here.
        t.chain[0].entries[0] = fAscii(0x010F, std::string("Caf\xE9", 4)); // Windows-1252
        t.chain[0].entries[1] = fAscii(0x0110, "Word   "); // spaces before the NUL stay
        t.chain[0].entries.push_back(fAscii(0x013B, "  Ana Peña  ")); // valid UTF-8; leading spaces go
        const Read r = fRead(fJpeg(fBuildTiff(t).bytes));
        ASSERT_TRUE(r.complete);
        // Both byte orders must give the same text. The offset 186 counts from the TIFF header and
        // not from the start of the JPEG: nine entries end at 8 + 2 + 108 + 4 = 122, and their
        // values take 6 + 8 + 8 + 8 + 20 + 14 = 64 bytes. Midnight in Date Time leaves only the
        // date.
        EXPECT_EQ(fExifReport(r.entries),
            "Camera Make: Caf\xC3\xA9\r\n"
            "Camera Model: Word   \r\n"
            "Orientation: Rotate 90\r\n"
            "X Resolution: 72/1\r\n"
            "Y Resolution: 72/1\r\n"
            "Resolution Unit: inch\r\n"
            "Date Time: 01/01/2010\r\n"
            "Artist: Ana Peña  \r\n"
            "Exif Offset: 186\r\n"
            "Exposure Time: 1/60\r\n"
            "Exif Version: 2.30\r\n"
            "Date Time Original: 15/07/2009 18:30:00\r\n");
    }
}

TEST(ExifReport, TextThatIsNotUtf8IsWindows1252AndLineBreaksStay)
{
    // The choice of encoding is made for the whole value: valid UTF-8 is passed through, and
    // otherwise every byte is mapped as Windows-1252, so 80 becomes U+20AC, E2 82 AC in UTF-8. The
    // five bytes that encoding leaves undefined become the control characters of the same number,
    // as 81 does to C2 81, so no byte is lost.
    struct Case {
        const char* name;
        std::string bytes; // of an ASCII value
        std::string shown; // report text, UTF-8
    } cases[] = {
        {"quotes and euro", "\x80uro \x93q\x94", "\xE2\x82\xACuro \xE2\x80\x9Cq\xE2\x80\x9D"},
        {"the rest of 80-9F", "\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E",
            "\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA0\xE2\x80\xA1\xCB\x86\xE2\x80\xB0"
            "\xC5\xA0\xE2\x80\xB9\xC5\x92\xC5\xBD"},
        {"and of 91-9F", "\x91\x92\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F",
            "\xE2\x80\x98\xE2\x80\x99\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94\xCB\x9C\xE2\x84\xA2\xC5\xA1"
            "\xE2\x80\xBA\xC5\x93\xC5\xBE\xC5\xB8"},
        {"the five undefined bytes", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"Latin-1 range",
            "Pe\xF1"
            "a \xA0\xFF",
            "Pe\xC3\xB1"
            "a \xC2\xA0\xC3\xBF"},
        {"valid UTF-8 stays", "\xE2\x82\xAC \xC3\xB1", "\xE2\x82\xAC \xC3\xB1"},
        // The report keeps what the value holds: a lone CR or LF is not a line of its own here.
        {"line breaks inside a value", "a\rb\nc\r\nd", "a\rb\nc\r\nd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tiff t {.intel = true};
        t.chain = {Ifd {{fAscii(0x010F, c.bytes)}}};
        const Read r = fRead(fBuildTiff(t).bytes);
        ASSERT_TRUE(r.complete);
        EXPECT_EQ(fExifReport(r.entries), "Camera Make: " + c.shown + "\r\n");
        // The JSON line reads the bytes the same way.
        const std::string json = fExifJson("p", r.result);
        // Turns the expected report text into its JSON form. Each line break grows from one
        // character to two, a backslash and a letter, and the search resumes after both of them.
        std::string escaped = c.shown;
        for (const auto& [from, to] : {std::pair {"\r", "\\r"}, std::pair {"\n", "\\n"}})
            for (size_t at = 0; (at = escaped.find(from, at)) != std::string::npos; at += 2)
                escaped.replace(at, 1, to);
        EXPECT_NE(json.find("\"value\":\"" + escaped + "\\u0000\""), std::string::npos) << json;
    }
}

TEST(ExifReport, EmptyListSaysNothingWasFound)
{
    // The two calls pick different overloads, one taking a list of entries and the other a path.
    // An empty path has no entries to show, so both end in the same message.
    EXPECT_EQ(fExifReport(std::vector<ExifEntry> {}), "(No se ha encontrado información)");
    EXPECT_EQ(fExifReport(std::string()), "(No se ha encontrado información)");
}

// ---- entry points on files ----

TEST(ExifFile, StatusTextsOfPaths)
{
    TempDir dir;
    // The failure, its status text and the system's error number it keeps.
    const auto fFallo = [](const ExifResult& r) {
        // A successful read gives the word "read", which matches none of the expected texts, so an
        // unexpected success shows up as an ordinary mismatch and error() is not called on a good
        // result.
        return r ? std::string("read") : std::string(fStatusText(r)) + " " + std::to_string(r.error().errnum);
    };
    // An empty path has a status of its own and error number 0, unlike a path the system was asked
    // about and refused.
    EXPECT_EQ(fFallo(fGetExif("")), std::string(kNoPath) + " 0");
    EXPECT_EQ(fFallo(fGetExif((dir.fPath() / "missing.jpg").string())),
        std::string(kNoFile) + " " + std::to_string(ENOENT));
    EXPECT_EQ(fFallo(fGetExif((dir.fPath() / "missing" / "a.jpg").string())),
        std::string(kNoFile) + " " + std::to_string(ENOENT));
    // A folder gets the same status as a missing file; only the error number, EISDIR against
    // ENOENT, tells the two apart.
    EXPECT_EQ(fFallo(fGetExif(dir.fPath().string())), std::string(kNoFile) + " " + std::to_string(EISDIR));
    const ExifResult plain = fGetExif(dir.fWrite("plain.jpg", fJpeg("", {fJfif()})));
    EXPECT_EQ(fFallo(plain), std::string(kNoExif) + " 0");
    EXPECT_EQ(plain.error().header.App1Position, -1);
    EXPECT_EQ(plain.error().header.TiffOffset, -1);
    // Files that are there but are no regular file: refused at once, never waited on.
    const std::string fifo = (dir.fPath() / "fifo.jpg").string();
    // Nobody opens this pipe for writing, so an ordinary blocking open for reading would hang the
    // test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = (dir.fPath() / "zero.jpg").string();
    // The name ends in .jpg and the link itself is harmless; it is the target's type that must be
    // looked at. Reading from it would never reach an end.
    fs::create_symlink("/dev/zero", device);
    for (const std::string& path : {fifo, device}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fFallo(fGetExif(path)), std::string(kUnreadable) + " " + std::to_string(EINVAL));
        EXPECT_EQ(fLoadExifDates(path), ExifDates {});
        EXPECT_EQ(fThumbnailJpegFromFile(path), std::nullopt);
    }
}

TEST(ExifFile, LoadValueAndReport)
{
    TempDir dir;
    const std::string noExif = dir.fWrite("a.jpg", fJpeg("", {fJfif()}));
    EXPECT_TRUE(fLoadExif(noExif).empty());
    EXPECT_EQ(fExifReport(noExif), "(No se ha encontrado información)");

    Tiff one {.intel = false};
    one.chain = {Ifd {{fShort(0x0112, {3})}}};
    const std::string tif = dir.fWrite("one.tif", fBuildTiff(one).bytes);
    EXPECT_EQ(fLoadExif(tif).size(), 1u);
    EXPECT_EQ(fExifReport(tif), "Orientation: Rotate 180\r\n");

    // Sets up one good date and one made of zeros. The zeros are present as a tag but cannot be
    // interpreted, which separates the two modes of fExifValue checked below.
    Tiff t = fCameraTiff({.dateTime = "2008:07:15 12:34:56", .dateTimeOriginal = "0000:00:00 00:00:00"});
    t.chain.push_back(Ifd {{fAscii(0x0132, "2001:01:01 01:01:01")}}); // a later 0132 is never consulted
    const std::string jpg = dir.fWrite("b.jpg", fJpeg(fBuildTiff(t).bytes));
    const std::vector<ExifEntry> entries = fLoadExif(jpg);
    ASSERT_FALSE(entries.empty());
    // The last argument chooses between the interpreted value and the raw one. For 9003 the
    // interpreted form does not exist, so the answer is empty, while the raw form still returns
    // the zeros with their closing NUL. A tag that is not in the file is empty in either mode.
    EXPECT_EQ(fExifValue(entries, "0132", true), ExifValue(lumetra::WallClock {2008, 7, 15, 12, 34, 56}));
    EXPECT_EQ(fExifValue(entries, "9003", true), std::nullopt);
    EXPECT_EQ(fExifValue(entries, "9003", false), T(std::string("0000:00:00 00:00:00\0", 20)));
    EXPECT_EQ(fExifValue(entries, "9004", false), std::nullopt);
}

// Inputs whose EXIF data lies past the first block the reader takes: behind a 60 KB APP0, and a TIFF
// whose values sit 3 MB in.
std::vector<std::pair<std::string, std::string>> fFarInputs()
{
    std::vector<std::pair<std::string, std::string>> inputs;
    // Two segments go in front because the 16-bit length of one cannot cover the distance. They
    // take 60004 and 9004 bytes, so the EXIF segment starts at 2 + 69008 = 69010, beyond 64 KB.
    inputs.emplace_back("big APP0",
        fJpeg(fBuildTiff(fCameraTiff({.intel = false})).bytes,
            {fSegment(0xE0, std::string(60000, 'x')), fSegment(0xE2, std::string(9000, 'y'))}));
    // Values far past everything read before go straight to the file.
    const uint32_t far = 3u << 20;
    Tiff t {.intel = true};
    t.chain = {Ifd {{fRaw(0x010F, 2, 15, far), fRaw(0x011A, 5, 1, far + 16)}}};
    std::string b = fBuildTiff(t).bytes;
    // Pads with zeros so that the next byte written stands exactly at the offset stored in the
    // directory. The maker text takes 16 bytes, 15 counted plus one of padding, which puts the
    // rational at far + 16; its bytes 2C 01 00 00 and 01 00 00 00 are 300/1.
    b.resize(far, '\0');
    b += std::string("Far away maker\0\0", 16);
    b += std::string("\x2C\x01\0\0\x01\0\0\0", 8);
    inputs.emplace_back("far TIFF values", b);
    return inputs;
}

TEST(ExifFile, FileAndMemoryReadTheSame)
{
    std::vector<std::pair<std::string, std::string>> inputs = exiftest::fGoodInputs();
    for (auto& c : exiftest::fBadInputs())
        inputs.emplace_back(c.name, c.bytes);
    for (auto& c : fFarInputs())
        inputs.push_back(std::move(c));
    TempDir dir;
    int k = 0;
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        const std::string path = dir.fWrite("f" + std::to_string(k++), bytes);
        const Read fromFile(fGetExif(path));
        const Read fromMemory = fRead(bytes);
        EXPECT_EQ(fromFile.status, fromMemory.status);
        EXPECT_EQ(fromFile.complete, fromMemory.complete);
        // Comparing the JSON covers the header, every entry and its offsets at once. The same
        // made-up path is passed on both sides because it is part of the output.
        EXPECT_EQ(fExifJson("p", fromFile.result), fExifJson("p", fromMemory.result));
        // Equality alone would hold if both ways of reading gave up alike, so the far inputs must
        // also have been read in full.
        if (name == "big APP0" || name == "far TIFF values") {
            EXPECT_TRUE(fromFile.complete);
            EXPECT_FALSE(fromFile.entries.empty());
        }
    }
}

// ---- the dates-only read ----

// Files that test the dates-only read where it departs from the full one: values it checks without
// reading, reads past its first block, and which of several date tags counts.
std::vector<std::pair<std::string, std::string>> fDateInputs()
{
    std::vector<std::pair<std::string, std::string>> v;
    const std::string k1830 = "2009:07:15 18:30:00";
    for (const bool intel : {true, false}) {
        const std::string o = " " + fOrder(intel);
        {
            // A camera's layout: a 40 KB maker note between the EXIF directory and IFD1, whose own 0132
            // comes too late to count.
            Tiff t = fCameraTiff({.intel = intel, .dateTime = "2010:01:02 03:04:05", .thumbnail = fJpeg("")});
            // Added last, so that back() below refers to it. The camera TIFF is built with a
            // thumbnail, and that is what gives the chain the second directory changed on the next
            // line.
            t.exif->entries.push_back(fUndefined(0x927C, std::string(40000, 'm')));
            t.chain[1].entries.push_back(fAscii(0x0132, "2001:01:01 01:01:01"));
            const std::string tiff = fBuildTiff(t).bytes;
            v.emplace_back("maker note before IFD1" + o, fJpeg(tiff, {fJfif()}));
            // A maker note claiming more than the file holds, though less than the walk's value budget:
            // the walk fails.
            Tiff bad = t;
            // Replaces the note with a bare entry of 20000 bytes at offset 512 and no data behind
            // it. Each variant starts again from t, so it carries only its own damage.
            bad.exif->entries.back() = fRaw(0x927C, 7, 20000, 0x200);
            v.emplace_back("maker note past the end" + o, fJpeg(fBuildTiff(bad).bytes));
            bad = t;
            // The end of this value, 0xFFFFFFF0 + 20000, would come out as 19984 in 32-bit
            // arithmetic, lower than its start. A bounds check that adds in 32 bits could be
            // misled by it.
            bad.exif->entries.back() = fRaw(0x927C, 7, 20000, 0xFFFFFFF0u);
            v.emplace_back("maker note offset wrapping" + o, fJpeg(fBuildTiff(bad).bytes));
            bad = t;
            // Both dates have already been read when the walk reaches this offset and fails. They
            // must not be reported, because a failed walk leaves its entries uninterpreted.
            bad.chain[0].next = 0x00FFFFFF;
            v.emplace_back("IFD1 past the end after both dates" + o, fJpeg(fBuildTiff(bad).bytes));
        }
        {
            Tiff t {.intel = intel};
            // The first 0132 decides even though it is all zeros: the good one in IFD1 must not be
            // used in its place, so DateTime stays empty.
            t.chain = {Ifd {{fAscii(0x0132, "0000:00:00 00:00:00")}}, Ifd {{fAscii(0x0132, k1830)}}};
            t.exif = Ifd {{fAscii(0x9003, k1830), fAscii(0x9003, "2001:01:01 01:01:01")}};
            v.emplace_back("first 0132 of zeros, a later good one" + o, fBuildTiff(t).bytes);
            t.chain = {Ifd {{fShort(0x0132, {2009}), fAscii(0x9003, "2009")}}};
            // Without this the EXIF directory of the case above, with its valid 9003, would also
            // be written into the cases that follow.
            t.exif.reset();
            v.emplace_back("dates of the wrong types" + o, fBuildTiff(t).bytes);
            t.chain = {Ifd {{fAscii(0x0132, k1830), fRaw(0x9003, 2, 20, 0x7FFFFFF0u)}}};
            v.emplace_back("9003 past the end" + o, fBuildTiff(t).bytes);
            // Type 9 is signed, so 0xFFFFFFF0 is -16, an offset before the start of the block.
            t.chain = {Ifd {{fAscii(0x0132, k1830), fRaw(0x8769, 9, 1, 0xFFFFFFF0u)}}};
            v.emplace_back("negative EXIF pointer" + o, fBuildTiff(t).bytes);
            // Only IFD1 has an EXIF directory, and the capture date is in it.
            t.chain = {Ifd {{fShort(0x0112, {1})}}, Ifd {{fShort(0x0103, {6}), fLong(0x8769, {0})}}};
            const Built b = fBuildTiff(t);
            std::string s = b.bytes;
            // The new directory is appended to the finished file, so its offset is the present
            // size. The pointer to fill is IFD1's second entry: 2 bytes of count, 12 of the first
            // entry and 8 into the second reach its value field.
            const uint32_t sub = static_cast<uint32_t>(s.size());
            fPut32(s, b.ifdOffsets[1] + 2 + 12 + 8, sub, intel);
            Tiff one {.intel = intel};
            one.chain = {Ifd {{fAscii(0x9003, k1830)}}};
            // Borrows a directory from a one-entry TIFF by cutting off its eight-byte header. What
            // remains is 2 + 12 + 4 bytes of directory followed by the 20 of the date, so the
            // date's offset has to be moved to sub + 18.
            std::string block = fBuildTiff(one).bytes.substr(8);
            // The sub-directory's value offset counts from the TIFF header.
            fPut32(block, 2 + 8, sub + 2 + 12 + 4, intel);
            v.emplace_back("capture date in IFD1's EXIF directory" + o, s + block);
        }
        {
            // IFD0 200 KB in, its date values back near the start and far behind it.
            const uint32_t ifd = 200000;
            // Written by hand, since the directory has to sit between its values. The four zero
            // bytes are a place for the IFD0 offset, filled in at once; the first date follows at
            // offset 8, and zeros pad the file up to the directory.
            std::string s = intel ? std::string("II\x2A\0", 4) : std::string("MM\0\x2A", 4);
            s += std::string(4, '\0');
            fPut32(s, 4, ifd, intel);
            s += k1830 + '\0';
            s.resize(ifd, '\0');
            // Two bytes of count, two entries of 12 and a next offset left at zero, which ends the
            // chain. Entry k starts at 2 + 12k and holds the tag, then the type at +2, the count
            // at +4 and the value offset at +8. Type 2 with count 20 is a date of 19 characters
            // and its NUL.
            std::string block(2 + 24 + 4, '\0');
            fPut16(block, 0, 2, intel);
            for (const auto& [k, tag, off] :
                {std::tuple {0, 0x0132u, 8u}, std::tuple {1, 0x9003u, 300000u}}) {
                fPut16(block, 2 + 12 * k, tag, intel);
                fPut16(block, 4 + 12 * k, 2, intel);
                fPut32(block, 6 + 12 * k, 20, intel);
                fPut32(block, 10 + 12 * k, off, intel);
            }
            s += block;
            s.resize(300000, '\0');
            s += "2011:11:11 11:11:11";
            s += '\0';
            v.emplace_back("TIFF with dates far apart" + o, s);
        }
    }
    return v;
}

// Uses the full read as the reference: its tags 0132 and 9003 and whether it has any entries must
// match what the dates-only read gives, from the file and from memory. Files with no usable dates
// count as much as those with them.
TEST(ExifDates, SameAnswersAsTheFullRead)
{
    std::vector<std::pair<std::string, std::string>> inputs = exiftest::fGoodInputs();
    for (auto& c : exiftest::fBadInputs())
        inputs.emplace_back(c.name, c.bytes);
    for (auto& c : fFarInputs())
        inputs.push_back(std::move(c));
    for (auto& c : fDateInputs())
        inputs.push_back(std::move(c));
    for (auto& c : exiftest::fSegmentFaults())
        inputs.emplace_back(c.name, c.bytes);
    TempDir dir;
    std::set<std::string> withDates, failedWithTags;
    int k = 0;
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        const std::string path = dir.fWrite("d" + std::to_string(k++), bytes);
        const std::vector<ExifEntry> entries = fLoadExif(path);
        const bool bolTags = !entries.empty();
        const auto v0132 = fExifValue(entries, "0132", true);
        const auto v9003 = fExifValue(entries, "9003", true);
        for (const ExifDates& d : {fLoadExifDates(path), fExifDatesFromBytes(bytes)}) {
            // Tags may be present without any date. After a walk that fails part way this stays
            // true while both dates are empty, so it must not be derived from the dates.
            EXPECT_EQ(d.hasTags, bolTags);
            EXPECT_EQ(d.DateTime ? std::optional<ExifValue>(*d.DateTime) : std::nullopt, v0132);
            EXPECT_EQ(
                d.DateTimeOriginal ? std::optional<ExifValue>(*d.DateTimeOriginal) : std::nullopt, v9003);
        }
        if (v0132 || v9003)
            withDates.insert(name);
        // Collects the inputs that broke off after some entries were read. Without the named
        // checks at the end, a change that made these inputs fail in the header would go
        // unnoticed, because both reads would still agree.
        const Read r = fRead(bytes);
        if (!r.complete && !r.entries.empty())
            failedWithTags.insert(name);
    }
    // The inputs reach both outcomes the date analysis can tell apart.
    for (const char* name : {"maker note before IFD1 II", "TIFF with dates far apart MM",
             "capture date in IFD1's EXIF directory II", "big APP0", "camera II"})
        EXPECT_TRUE(withDates.count(name)) << name;
    for (const char* name : {"maker note past the end MM", "IFD1 past the end after both dates II",
             "9003 past the end II", "negative EXIF pointer MM"})
        EXPECT_TRUE(failedWithTags.count(name)) << name;
}

TEST(ExifDates, PathsThatAreNotPhotos)
{
    TempDir dir;
    // An empty path, a missing file, a folder and a JPEG with no EXIF all give the same default
    // answer; this entry point does not report why nothing was found.
    for (const std::string& path : {std::string(), (dir.fPath() / "missing.jpg").string(),
             dir.fPath().string(), dir.fWrite("plain.jpg", fJpeg("", {fJfif()}))})
        EXPECT_EQ(fLoadExifDates(path), ExifDates {}) << path;
}

// ---- JSON ----

TEST(ExifJson, OneObjectPerFile)
{
    Tiff t {.intel = false};
    t.chain = {
        Ifd {{fAscii(0x010F, std::string("Ma\"k\xE9", 5)), fShort(0x0112, {8}), fRational(0x011A, {{72, 1}}),
            fLong(0x9204, {0xFFFFFFFE}, 9), fShort(0x0102, {8, 8, 8}), fRaw(0x9201, 11, 1, 0)}}};
    const Read r = fRead(fBuildTiff(t).bytes);
    // Six entries put the data area at 8 + 2 + 72 + 4 = 86; the make takes six bytes, which gives
    // 92 and 100 for the next two values. Text carries its original bytes in value_hex, because
    // value has been converted to UTF-8, while a value that is already hex leaves it null. The
    // literal is broken around the accented letter since escapes do not work inside a raw string.
    EXPECT_EQ(fExifJson("dir/a\"b.tif", r.result),
        R"({"path":"dir/a\"b.tif","status":"","intel":false,"tiff_offset":0,"ifd0_offset":8,)"
        R"("app1_position":null,"walk_complete":true,"entries":[)"
        R"({"code":"010F","name":"Camera Make","type":2,"count":6,"value":"Ma\"k)"
        "\xC3\xA9"
        R"(\u0000","value_hex":"4D61226BE900","interpreted":null,"offset":86},)"
        R"({"code":"0112","name":"Orientation","type":3,"count":1,"value":8,"value_hex":null,)"
        R"("interpreted":"Rotate 270","offset":null},)"
        R"({"code":"011A","name":"X Resolution","type":5,"count":1,"value":"72/1","value_hex":null,)"
        R"("interpreted":null,"offset":92},)"
        R"({"code":"9204","name":"Exposure Bias Value","type":9,"count":1,"value":-2,"value_hex":null,)"
        R"("interpreted":null,"offset":null},)"
        R"({"code":"0102","name":"Bits Per Sample","type":3,"count":3,"value":"000800080008",)"
        R"("value_hex":null,"interpreted":null,"offset":100},)"
        R"({"code":"9201","name":"Shutter Speed Value","type":11,"count":1,"value":null,"value_hex":null,)"
        R"("interpreted":null,"offset":null}]})");

    const Read none = fRead(fJpeg("", {fJfif()}));
    // After a failed header step the unknown fields are null and not -1 or false. That includes
    // walk_complete, as no walk took place.
    EXPECT_EQ(fExifJson("x.jpg", none.result),
        R"({"path":"x.jpg","status":"No EXIF data found","intel":null,"tiff_offset":null,)"
        R"("ifd0_offset":null,"app1_position":null,"walk_complete":null,"entries":[]})");
}

// ---- what the thumbnailer uses ----

TEST(ExifThumbnail, EmbeddedJpegAndOrientation)
{
    // A minimal JPEG from FF D8 to FF D9 with no EXIF of its own. The exact bytes matter, since
    // the tests compare the thumbnail returned with this string in full.
    const std::string thumb = fJpeg("", {}, "\xFF\xDB\x00\x03\x01\xFF\xDA\x00\x02\x55\xFF\xD9");
    TempDir dir;
    for (const bool intel : {true, false}) {
        SCOPED_TRACE(fOrder(intel));
        const std::string photo
            = fCameraPhoto({.intel = intel, .orientation = 8, .thumbnail = thumb, .jfif = true});
        // The result is a view, so the photo it was taken from has to outlive it. The JFIF segment
        // in front means that the thumbnail's offset, counted from the TIFF header, must be
        // shifted by more than the usual 12 bytes.
        EXPECT_EQ(fThumbnailJpeg(photo), std::optional<std::string_view>(thumb));
        EXPECT_EQ(fOrientation(photo), 8);
        const std::string path = dir.fWrite(fOrder(intel) + ".jpg", photo);
        EXPECT_EQ(fThumbnailJpegFromFile(path), thumb);
        EXPECT_EQ(fOrientationFromFile(path), 8);

        // Has no thumbnail and an orientation outside 1 to 8. Both questions are answered with
        // nothing, so the value 9 is not passed on to whoever turns the image.
        const std::string plain = fCameraPhoto({.intel = intel, .orientation = 9});
        EXPECT_EQ(fThumbnailJpeg(plain), std::nullopt);
        EXPECT_EQ(fOrientation(plain), std::nullopt);
        // A thumbnail cut by the end of the file is not handed out.
        EXPECT_EQ(fThumbnailJpeg(std::string_view(photo).substr(0, photo.find(thumb) + thumb.size() - 1)),
            std::nullopt);
    }
}

// ---- HEIF, PNG and WebP ----

TEST(ContainerExif, EveryContainerGivesTheBlockAJpegGives)
{
    for (const auto& [name, bytes] : exiftest::fContainerFiles()) {
        SCOPED_TRACE(name);
        // Taken from the suffix the fixtures give their names, " II" or " MM". A container fixture
        // without one would be compared with the Motorola block.
        const bool intel = name.ends_with("II");
        // Must be built with the same options as the block inside the containers, orientation 6
        // included, because it is compared byte by byte and also wrapped in a JPEG as the
        // reference.
        const std::string tiff = fBuildTiff(fCameraTiff({.intel = intel, .orientation = 6})).bytes;
        const Read jpeg = fRead(fJpeg(tiff));
        const Read r = fRead(bytes);
        // Ends the test before the offset is used: after a failed read it can be -1, which as a
        // size_t lies past any string and would make substr throw.
        ASSERT_EQ(r.status, "");
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.header.App1Position, -1);
        EXPECT_EQ(r.header.IntelOrder, intel);
        // The TIFF header is where the block was put.
        EXPECT_EQ(bytes.substr(size_t(r.header.TiffOffset), tiff.size()), tiff);
        // The reports can be compared whole, Exif Offset line included, because offsets inside the
        // block count from its own TIFF header and not from the container.
        EXPECT_EQ(fExifReport(r.entries), fExifReport(jpeg.entries));
        EXPECT_EQ(fOrientation(bytes), 6);
        const ExifDates d = fExifDatesFromBytes(bytes);
        EXPECT_EQ(d.DateTimeOriginal, (lumetra::WallClock {2009, 7, 15, 18, 30, 0}));
    }
}

TEST(ContainerExif, DamagedBoxesAndChunksEndTheSearch)
{
    // Each is in the bad-input table too (time, partial lists, file and memory alike); here the
    // statuses of the table are checked to name the reason, so that a case that passes by luck shows.
    std::set<std::string> statuses;
    for (const exiftest::BadInput& c : exiftest::fContainerFaults()) {
        SCOPED_TRACE(c.name);
        const Read r = fRead(c.bytes);
        EXPECT_EQ(r.status, c.status);
        // Some of the damage does not prevent the read, such as a meta box that runs to the end of
        // the file or an item count that is too high. For those the capture date must still be
        // found.
        if (c.status.empty()) {
            EXPECT_EQ(
                fExifDatesFromBytes(c.bytes).DateTimeOriginal, (lumetra::WallClock {2009, 7, 15, 18, 30, 0}));
        }
        statuses.insert(r.status);
    }
    EXPECT_EQ(statuses.size(), 4u); // found, no EXIF, not TIFF, not a photo at all
}
