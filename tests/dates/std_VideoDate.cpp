// SPDX-License-Identifier: GPL-3.0-or-later
// A video's own date: the texts, the containers built byte by byte (damaged ones too), videos made by
// ffmpeg, and the date taking the EXIF date's place in the analysis of the file.
#include "dates/FileDates.h"
#include "dates/VideoDate.h"
#include "support/ExifBuilder.h"
#include "support/StdFiles.h"
#include "support/VideoBuilder.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using lumetra::WallClock;
using lumetra::dates::ExifOrigin;
using lumetra::dates::VideoContainer;
using lumetra::dates::VideoDate;
using namespace videobuild;
using lumetra::test::setLocalMtime;
using lumetra::test::useMadridTime;
using lumetra::test::writeBytes;

// Takes the fields as UTC through timegm, which ignores the local zone, so the result is the same
// before and after a test calls useMadridTime. struct tm counts years from 1900 and months from 0:
// July 2009 goes in as 109 and 6.
int64_t utc(int y, int mo, int d, int h, int mi, int s)
{
    struct tm t { };
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return int64_t(::timegm(&t));
}

// Expected value for a text or header that fixes a point in time. The kind tells expectSame to
// compare unixSeconds and leave wallClock alone.
VideoDate at(int64_t seconds)
{
    VideoDate v;
    v.kind = VideoDate::Kind::Instant;
    v.unixSeconds = seconds;
    return v;
}

// Expected value for a date written without a zone: it stays a clock reading, because nothing in
// the container says which instant it was.
VideoDate wall(const WallClock& c)
{
    VideoDate v;
    v.kind = VideoDate::Kind::WallClock;
    v.wallClock = c;
    return v;
}

// Compares the kind first, then just the field that the expected kind gives a meaning to. An
// expected value of {} therefore checks the kind alone. The kinds are cast to int so that a
// failure prints numbers.
void expectSame(const VideoDate& got, const VideoDate& want)
{
    EXPECT_EQ(int(got.kind), int(want.kind));
    if (want.kind == VideoDate::Kind::Instant) {
        EXPECT_EQ(got.unixSeconds, want.unixSeconds);
    }
    if (want.kind == VideoDate::Kind::WallClock) {
        EXPECT_EQ(got.wallClock, want.wallClock);
    }
}

// The instant shared by most binary cases. It is 18:30 in UTC, so a result off by the zone offset
// shows up as a different hour.
const int64_t kJuly = utc(2009, 7, 15, 18, 30, 0);

// A text with a zone must give an instant, a text without one a wall clock, and a text that is no
// full date nothing. 23:31 at +0500 is 18:31 UTC; 23:31 at -0330 is 03:01 UTC on the next day,
// with the .250 of a second dropped. Refused texts include 29 February of a common year, hour 24
// and an offset of 15 hours.
TEST(VideoDateText, EveryFormTheContainersWrite)
{
    // A want of {} is a default-constructed VideoDate and stands for no date.
    const struct {
        const char* text;
        VideoDate want;
    } cases[] = {
        {"2019-07-15T23:31:00+0500", at(utc(2019, 7, 15, 18, 31, 0))},
        {"2019-07-15T23:31:00+05:00", at(utc(2019, 7, 15, 18, 31, 0))},
        {"2019-07-15T23:31:00.250-0330", at(utc(2019, 7, 16, 3, 1, 0))},
        {"2019-07-15T23:31:00Z", at(utc(2019, 7, 15, 23, 31, 0))},
        {"2019-07-15T23:31:00", wall({2019, 7, 15, 23, 31, 0})},
        {"2019-07-15 23:31", wall({2019, 7, 15, 23, 31, 0})},
        {"Wed Jul 15 18:30:00 2009", wall({2009, 7, 15, 18, 30, 0})},
        {"WED JUL 15 18:30:00 2009", wall({2009, 7, 15, 18, 30, 0})},
        {" 2009:07:15 18:30:00", wall({2009, 7, 15, 18, 30, 0})},
        {"2009/07/15 18:30:00", wall({2009, 7, 15, 18, 30, 0})},
        {"2009-07-15", {}}, // a day without a time of day
        {"2009-02-29 10:00:00", {}},
        {"2009-07-15T24:00:00", {}},
        {"2009-07-15T23:31:00+1500", {}},
        {"2009-07-15/23:31:00", {}},
        {"Jul 2009", {}},
        {"", {}},
        {"0000:00:00 00:00:00", {}},
    };
    for (const auto& c : cases) {
        // The rows use EXPECT checks, so one failing text does not stop the rest; the trace names
        // the text that failed.
        SCOPED_TRACE(c.text);
        expectSame(lumetra::dates::parseVideoDateText(c.text), c.want);
    }
}

// The answer comes from the name alone: none of these files exists. Upper and lower case are
// equal, and the dot is needed, so a file called just "mp4" is not a video.
TEST(VideoDateContainer, TheExtensionSaysWhichReaderRuns)
{
    EXPECT_EQ(lumetra::dates::videoContainer("a.MOV"), VideoContainer::IsoMedia);
    EXPECT_EQ(lumetra::dates::videoContainer("a.mp4"), VideoContainer::IsoMedia);
    EXPECT_EQ(lumetra::dates::videoContainer("a.3gp"), VideoContainer::IsoMedia);
    EXPECT_EQ(lumetra::dates::videoContainer("a.Avi"), VideoContainer::Avi);
    EXPECT_EQ(lumetra::dates::videoContainer("a.wmv"), VideoContainer::Asf);
    // NoDate and NotVideo differ: an .mpg is known as a video from which no date is read, whereas
    // .mpeg is not on the list at all and gets the same answer as a .jpg.
    EXPECT_EQ(lumetra::dates::videoContainer("a.mpg"), VideoContainer::NoDate);
    EXPECT_EQ(lumetra::dates::videoContainer("a.flv"), VideoContainer::NoDate);
    EXPECT_EQ(lumetra::dates::videoContainer("a.jpg"), VideoContainer::NotVideo);
    EXPECT_EQ(lumetra::dates::videoContainer("a.mpeg"), VideoContainer::NotVideo);
    EXPECT_EQ(lumetra::dates::videoContainer("mp4"), VideoContainer::NotVideo);
}

// The containers are put together in memory and then damaged by overwriting single size or count
// fields, so that each broken row differs from a good one in one known place. A damaged part must
// cost the date it holds, not the dates that can still be reached elsewhere.
TEST(VideoDateContainer, BoxesChunksAndObjectsWholeAndDamaged)
{
    const std::string header = mvhd(quickTime(kJuly));
    // The order of the keys matters below: "make" comes first, so a search that starts from it
    // finds the entry of creationdate.
    const std::string apple = keysMeta({{"com.apple.quicktime.make", "Apple"},
        {"com.apple.quicktime.creationdate", "2019-07-15T23:31:00+0500"}});
    const VideoDate appleDate = at(utc(2019, 7, 15, 18, 31, 0));
    const std::string mdat = box("mdat", std::string(100, '\x55'));
    // Written by hand because the size field has to be 0, which in this format means that the box
    // reaches to the end of the file.
    std::string moovSizeZero = ftyp() + be32(0) + "moov" + header;
    // The mdat box claims 1048576 bytes but the file ends long before that. The moov that follows
    // lies inside the claimed range, so the reader must not find it.
    std::string mdatPastEnd = ftyp() + be32(1 << 20) + "mdat" + std::string(64, '\0') + box("moov", header);
    // A size of 4 is less than the 8 bytes that size and type take up. Stepping on by 4 would read
    // the next header from the middle of this one, so the walk has to end here without a date.
    std::string tinyBox = ftyp() + be32(4) + "free" + box("moov", header);
    std::string keysPastEnd = box("moov", header + apple);
    // The second key's entry claims a size past the keys box: the key list is damaged, mvhd stays.
    keysPastEnd.replace(keysPastEnd.find("mdta", keysPastEnd.find("make")) - 4, 4, be32(5000));
    // There is no mvhd in this one, so the date can come only from the key list. The count sits 8
    // bytes after the start of "keys", behind the type and the version and flags. With a count of
    // 4294967295 the reader has to stop at the end of the box and still use the two keys that are
    // there.
    std::string manyKeys = box("moov", apple);
    manyKeys.replace(manyKeys.find("keys") + 8, 4, be32(0xFFFFFFFFu));

    // The text is in capitals and ends in a newline, and both must be accepted by the text parser
    // that the chunk's contents go through.
    const std::string idit
        = list("hdrl", chunk("avih", std::string(56, '\0')) + chunk("IDIT", "WED JUL 15 18:30:00 2009\n"));
    const std::string icrd = list("INFO", chunk("ISFT", "Lavf") + chunk("ICRD", "2010-01-02 03:04:05"));
    std::string aviPastEnd = avi(list("hdrl", chunk("IDIT", "2009:07:15 18:30:00")));
    // A chunk's size follows its four-letter name, hence the 4. It now claims 1073741824 bytes;
    // the reader has to cut that to the end of the list, which leaves the date text whole.
    aviPastEnd.replace(aviPastEnd.find("IDIT") + 4, 4, le32(1 << 30));
    std::string asfTiny = asf(asfTicks(kJuly));
    // The first object starts after the 30 bytes of the ASF header, and its size follows a 16-byte
    // GUID. A size of 8 is less than the 24 bytes of GUID and size together, so the object cannot
    // be valid.
    asfTiny.replace(30 + 16, 8, le64(8));

    // Each row names the container itself, so no file name is involved. The last row holds a good
    // moov but is declared NoDate: the container decides, not the contents. The row cut to 20
    // bytes keeps the two 8-byte box headers and the version and flags of mvhd, and ends just
    // before the creation time.
    const struct {
        const char* what;
        VideoContainer container;
        std::string bytes;
        VideoDate want;
    } cases[] = {
        {"mvhd version 0", VideoContainer::IsoMedia, ftyp() + mdat + box("moov", header), at(kJuly)},
        {"mvhd version 1", VideoContainer::IsoMedia, box("moov", mvhd(quickTime(kJuly), 1)), at(kJuly)},
        {"mvhd of 0 is none", VideoContainer::IsoMedia, box("moov", mvhd(0)), {}},
        {"Apple's key before mvhd's", VideoContainer::IsoMedia, box("moov", header + apple), appleDate},
        {"ISO meta under udta", VideoContainer::IsoMedia,
            box("moov",
                header
                    + box("udta",
                        keysMeta({{"com.apple.quicktime.creationdate", "2019-07-15T23:31:00+0500"}}, true))),
            appleDate},
        {"other keys only", VideoContainer::IsoMedia,
            box("moov", header + keysMeta({{"com.apple.quicktime.make", "Apple"}})), at(kJuly)},
        {"Apple's key without a zone", VideoContainer::IsoMedia,
            box("moov", keysMeta({{"com.apple.quicktime.creationdate", "2019-07-15T23:31:00"}})),
            wall({2019, 7, 15, 23, 31, 0})},
        {"64-bit sizes", VideoContainer::IsoMedia,
            box64("mdat", std::string(40, '\0')) + box64("moov", header), at(kJuly)},
        {"moov of size 0 runs to the end", VideoContainer::IsoMedia, moovSizeZero, at(kJuly)},
        {"mdat past the end hides moov", VideoContainer::IsoMedia, mdatPastEnd, {}},
        {"a box smaller than its header", VideoContainer::IsoMedia, tinyBox, {}},
        {"a key past its box", VideoContainer::IsoMedia, keysPastEnd, at(kJuly)},
        {"a key count past its box", VideoContainer::IsoMedia, manyKeys, appleDate},
        {"cut in the middle of mvhd", VideoContainer::IsoMedia, box("moov", header).substr(0, 20), {}},
        {"not a box at all", VideoContainer::IsoMedia, "hello", {}},
        {"IDIT", VideoContainer::Avi, avi(idit + list("movi", chunk("00dc", "xx"))),
            wall({2009, 7, 15, 18, 30, 0})},
        {"ICRD", VideoContainer::Avi, avi(icrd), wall({2010, 1, 2, 3, 4, 5})},
        {"IDIT before ICRD", VideoContainer::Avi, avi(icrd + idit), wall({2009, 7, 15, 18, 30, 0})},
        {"ICRD with a day only", VideoContainer::Avi, avi(list("INFO", chunk("ICRD", "2010-01-02"))), {}},
        {"a chunk past its list is cut to it", VideoContainer::Avi, aviPastEnd,
            wall({2009, 7, 15, 18, 30, 0})},
        {"RIFF but not AVI", VideoContainer::Avi, "RIFF" + le32(4) + "WAVE", {}},
        {"ASF", VideoContainer::Asf, asf(asfTicks(kJuly)), at(kJuly)},
        {"ASF of 0 is none", VideoContainer::Asf, asf(0), {}},
        {"ASF object smaller than its header", VideoContainer::Asf, asfTiny, {}},
        {"ASF cut short", VideoContainer::Asf, asf(asfTicks(kJuly)).substr(0, 60), {}},
        {"MPG carries none", VideoContainer::NoDate, box("moov", header), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectSame(lumetra::dates::videoDateFromBytes(c.bytes, c.container), c.want);
    }
}

// The date a video records replaces the EXIF date in the verdict, shown in the local zone: 18:30 UTC
// is 20:30 in Madrid in summer, and an instant either side of the spring change reads either side.
TEST(VideoDateAnalysis, TakesTheExifDatesPlace)
{
    // Must come before any file is written: the modification times are set as local times and the
    // analysis shows instants in the local zone, so both need the same known zone.
    useMadridTime();
    lumetra::test::TempDir dir("videos");
    // The file time may differ from the video's date by some margin: 21:15 against 20:30 is 45
    // minutes and correct, 21:31 is 61 minutes and wrong. Madrid's clocks jump from 02:00 to 03:00
    // at 01:00 UTC on 28 March 2021, so 00:30 UTC reads 01:30 and 01:30 UTC reads 03:30. The AVI
    // text has no zone and stays at 18:30. The .flv row holds a good moov, yet its extension rules
    // the date out.
    const struct {
        const char* name;
        std::string bytes;
        WallClock mtime;
        WallClock exif;
        bool correct;
    } cases[] = {
        {"clip.mov", box("moov", mvhd(quickTime(kJuly))), {2009, 7, 15, 21, 15, 0}, {2009, 7, 15, 20, 30, 0},
            true},
        {"clip2.mov", box("moov", mvhd(quickTime(kJuly))), {2009, 7, 15, 21, 31, 0}, {2009, 7, 15, 20, 30, 0},
            false},
        {"before.mp4", box("moov", mvhd(quickTime(utc(2021, 3, 28, 0, 30, 0)))), {2021, 3, 28, 1, 30, 0},
            {2021, 3, 28, 1, 30, 0}, true},
        {"after.mp4", box("moov", mvhd(quickTime(utc(2021, 3, 28, 1, 30, 0)))), {2021, 3, 28, 3, 30, 0},
            {2021, 3, 28, 3, 30, 0}, true},
        {"clip.wmv", asf(asfTicks(kJuly)), {2009, 7, 15, 20, 0, 0}, {2009, 7, 15, 20, 30, 0}, true},
        {"clip.avi", avi(list("hdrl", chunk("IDIT", "Wed Jul 15 18:30:00 2009"))), {2009, 7, 15, 18, 0, 0},
            {2009, 7, 15, 18, 30, 0}, true},
        {"clip.flv", box("moov", mvhd(quickTime(kJuly))), {2009, 7, 15, 20, 30, 0}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path + "/" + c.name;
        writeBytes(path, c.bytes);
        // Set after the contents, because writing the file would move its modification time to
        // now.
        setLocalMtime(path, c.mtime);
        const lumetra::dates::FileDates f = lumetra::dates::analyseFile(path);
        ASSERT_TRUE(f.hasData);
        // The video's date fills the place of the original EXIF date and exif() returns it from
        // there; the modification date stays empty, as a video gives no second date.
        EXPECT_EQ(f.exifOriginal, c.exif);
        EXPECT_EQ(f.exif(), c.exif);
        EXPECT_TRUE(f.exifModified.empty());
        EXPECT_EQ(f.exifOrigin, c.exif.empty() ? ExifOrigin::none : ExifOrigin::video);
        EXPECT_EQ(f.correct(), c.correct);
    }
    // The counterpart: a photo that goes through the same analysis must still name EXIF as its
    // source.
    const std::string photo = dir.path + "/foto.jpg";
    writeBytes(photo, exifbuild::fCameraPhoto({}));
    EXPECT_EQ(lumetra::dates::analyseFile(photo).exifOrigin, ExifOrigin::exif);
}

// The shell's "command -v" ends with 0 when it finds the program, and its output is thrown away so
// that the test log stays quiet.
bool haveFfmpeg()
{
    return std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
}

// Videos as ffmpeg writes them: its creation_time goes into mvhd, the ASF file properties and, for
// the Apple key, moov/udta/meta; its date goes into AVI's ICRD.
TEST(VideoDateFfmpeg, ReadsWhatFfmpegWrites)
{
    // A missing tool skips the test instead of failing it, so the suite can run on machines
    // without ffmpeg.
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    useMadridTime();
    lumetra::test::TempDir dir("videos");
    const std::string utcTime = "-metadata creation_time=2009-07-15T18:30:00Z";
    // The rows with creation_time give an instant, so 18:30Z reads 20:30 in Madrid, while the AVI
    // date has no zone and is kept as written. In b.mov the Apple key wins over creation_time:
    // 23:31 at +0500 is 18:31 UTC, or 20:31 in Madrid. For .mpg and .flv the option is passed but
    // no date may come back. The H.263 encoder takes only certain picture sizes, hence the 128x96.
    const struct {
        const char* name;
        std::string options;
        WallClock want;
    } cases[] = {
        {"a.mp4", utcTime, {2009, 7, 15, 20, 30, 0}},
        {"a.mov", utcTime, {2009, 7, 15, 20, 30, 0}},
        {"a.3gp", "-c:v h263 -s 128x96 " + utcTime, {2009, 7, 15, 20, 30, 0}},
        {"a.wmv", utcTime, {2009, 7, 15, 20, 30, 0}},
        {"a.avi", "-metadata date='2009-07-15 18:30:00'", {2009, 7, 15, 18, 30, 0}},
        {"b.mov",
            "-metadata creation_time=2023-01-01T00:00:00Z -metadata "
            "com.apple.quicktime.creationdate=2023-07-15T23:31:00+0500 -movflags use_metadata_tags",
            {2023, 7, 15, 20, 31, 0}},
        {"none.mp4", "", {}},
        {"a.mpg", utcTime, {}},
        {"a.flv", utcTime, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path + "/" + c.name;
        // The picture is generated by ffmpeg, so no sample video is needed. The row's options come
        // after the input and so apply to the output file. The quotes around the path are for the
        // shell.
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i color=c=black:s=16x16:d=0.1 "
            + c.options + " '" + path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const lumetra::dates::FileDates f = lumetra::dates::analyseFile(path);
        EXPECT_EQ(f.exif(), c.want);
    }
}

} // namespace
