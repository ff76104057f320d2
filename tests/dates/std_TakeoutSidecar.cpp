// SPDX-License-Identifier: GPL-3.0-or-later
// Google Takeout's sidecars: every naming form, the JSON they hold (and what is not JSON), and the
// sidecar's date as a witness of the file's.
#include "dates/FileDates.h"
#include "dates/TakeoutSidecar.h"
#include "support/StdFiles.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using lumetra::WallClock;
using lumetra::test::writeBytes;

// The timestamp argument goes into the JSON as it stands, so the caller decides its type: "\"0\""
// gives a JSON string, "0" a number. An upload time with its own timestamp key comes first, so a
// reader that took the first timestamp it met would return 1600000000. The values after the date
// (a negative exponent, nested array, literals, escapes) must parse too before the text counts as
// valid JSON.
std::string sidecarJson(const std::string& timestamp)
{
    return R"({"title": "IMG.jpg", "description": "", "creationTime": {"timestamp": "1600000000",)"
           R"( "formatted": "13 sept 2020"}, "photoTakenTime": {"timestamp": )"
        + timestamp + R"(, "formatted": "15 jul 2009, 18:30:00 UTC"}, "geoData": {"latitude": 0.0,)"
        + R"( "longitude": -1.5e-3, "altitudeSpan": [1, true, null, "a\"b\u00e9"]}})";
}

TEST(TakeoutJson, OnlyPhotoTakenTimesTimestampInValidJson)
{
    // An empty want means that no date may be returned, whether the JSON is broken or merely lacks
    // a usable date. The text cut at 120 characters ends inside the photoTakenTime key, after the
    // whole creationTime object, so the upload time must not stand in for it.
    const struct {
        const char* what;
        std::string text;
        std::optional<int64_t> want;
    } cases[] = {
        {"a string, as Takeout writes it", sidecarJson("\"1247682600\""), 1247682600},
        {"a number", sidecarJson("1247682600"), 1247682600},
        {"zero is none", sidecarJson("\"0\""), std::nullopt},
        {"not a whole number", sidecarJson("\"1247682600.5\""), std::nullopt},
        {"not digits", sidecarJson("\"ayer\""), std::nullopt},
        {"the upload time only", R"({"creationTime": {"timestamp": "1600000000"}})", std::nullopt},
        {"timestamp in the wrong place", R"({"timestamp": "1247682600", "x": {"photoTakenTime": 1}})",
            std::nullopt},
        {"a trailing comma", R"({"photoTakenTime": {"timestamp": "1247682600",}})", std::nullopt},
        {"cut short", sidecarJson("\"1247682600\"").substr(0, 120), std::nullopt},
        {"text after the value", R"({"photoTakenTime": {"timestamp": "1247682600"}} x)", std::nullopt},
        {"a control character in a string", "{\"photoTakenTime\": {\"timestamp\": \"12\n47\"}}",
            std::nullopt},
        {"a bad escape", R"({"a": "\x", "photoTakenTime": {"timestamp": "1247682600"}})", std::nullopt},
        {"nested past any sidecar", std::string(100000, '[') + std::string(100000, ']'), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This compares optionals, so a returned 0 would fail the "zero is none" case: it differs
        // from nullopt.
        EXPECT_EQ(lumetra::dates::takenTimestamp(c.text), c.want);
    }
}

// Each form Takeout names a sidecar by, found beside its photo with the suffix form it had.
TEST(TakeoutNames, EveryFormIsFoundBesideItsPhoto)
{
    lumetra::test::TempDir dir("takeout");
    const std::string longName = "Screenshot_20220910-211312_WhatsApp_Business.jpg"; // 48 characters
    const std::string accented = "Año_nuevo_en_la_playa_con_la_familia_ñ_ñ_ñ_ñ.jpg"; // 47 characters
    // Long names are cut so that 46 characters stand before ".json":
    // "Screenshot_20220910-211312_WhatsApp_Business.j" and
    // "PXL_20230405_123456789.MP.jpg.supplemental-met" both have 46. The accented name is cut at
    // the same count of characters, not bytes. A copy's number moves from the photo's stem to the
    // end of the sidecar's, and an "-edited" photo uses its original's sidecar.
    const struct {
        std::string photo;
        std::string sidecar;
        // The form in full, without cut or number: ".supplemental-met.json" still reports
        // ".supplemental-metadata.json".
        std::string suffix;
    } cases[] = {
        {"IMG_1234.jpg", "IMG_1234.jpg.supplemental-metadata.json", ".supplemental-metadata.json"},
        {"IMG_1235.jpg", "IMG_1235.jpg.json", ".json"},
        {"IMG_1236.jpg", "IMG_1236.json", ".json"},
        {longName, "Screenshot_20220910-211312_WhatsApp_Business.j.json", ".json"},
        {"PXL_20230405_123456789.MP.jpg", "PXL_20230405_123456789.MP.jpg.supplemental-met.json",
            ".supplemental-metadata.json"},
        {accented, "Año_nuevo_en_la_playa_con_la_familia_ñ_ñ_ñ_ñ.j.json", ".json"},
        {"IMG_1237(1).jpg", "IMG_1237.jpg(1).json", ".json"},
        {"IMG_1238(12).jpg", "IMG_1238.jpg.supplemental-metadata(12).json", ".supplemental-metadata.json"},
        {"IMG_1239-edited.jpg", "IMG_1239.jpg.json", ".json"},
    };
    // Files of earlier cases stay in the shared folder, so each case needs a photo name whose
    // sidecar forms match no other case's.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photo);
        writeBytes(dir.path + "/" + c.photo, "x");
        writeBytes(dir.path + "/" + c.sidecar, sidecarJson("\"1247682600\""));
        const auto found = lumetra::dates::findSidecar(dir.path + "/" + c.photo);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->path, dir.path + "/" + c.sidecar);
        EXPECT_EQ(found->suffix, c.suffix);
        EXPECT_EQ(found->timestamp, 1247682600);
    }
}

TEST(TakeoutNames, TheFirstFormWinsAndWhatIsNotAFileIsPassedOver)
{
    lumetra::test::TempDir dir("takeout");
    const std::string photo = dir.path + "/IMG_2000.jpg";
    writeBytes(photo, "x");
    EXPECT_FALSE(lumetra::dates::findSidecar(photo));
    // A folder of the first form's name is no sidecar; the next form is.
    std::filesystem::create_directory(photo + ".supplemental-metadata.json");
    writeBytes(photo + ".json", sidecarJson("\"1247682600\""));
    // This form comes last and holds a valid date of its own, so falling through to it would show
    // in the path found.
    writeBytes(dir.path + "/IMG_2000.json", sidecarJson("\"1\""));
    auto found = lumetra::dates::findSidecar(photo);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, photo + ".json");
    // A sidecar that is not JSON is found and says nothing: the next form is not looked at.
    writeBytes(photo + ".json", "{not json");
    found = lumetra::dates::findSidecar(photo);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, photo + ".json");
    // Tests that the optional is empty, not that its value is zero.
    EXPECT_FALSE(found->timestamp);
}

// The sidecar's date in the local zone is a witness as EXIF is: within one hour of the file's date.
TEST(TakeoutAnalysis, TheSidecarsDateCountsForTheVerdict)
{
    // The zone has to be set before any analysis, as the 20:30 expected below is 18:30 UTC in
    // Madrid's summer time.
    lumetra::test::useMadridTime();
    lumetra::test::TempDir dir("takeout");
    const std::string photo = dir.path + "/chat.jpg";
    writeBytes(photo, "no exif");
    const auto setTime = [&](time_t t) {
        // The first entry is the access time, left as it is; the second sets the modification time
        // in whole seconds.
        const timespec veces[2] = {{0, UTIME_OMIT}, {t, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), veces, 0), 0);
    };
    setTime(1247682600 + 3000); // 50 minutes after the sidecar's 18:30 UTC
    auto f = lumetra::dates::analyseFile(photo);
    EXPECT_TRUE(f.takeout.empty());
    // Neither the name "chat.jpg" nor the content offers a date, so nothing confirms the file's.
    EXPECT_FALSE(f.correct());

    // Writing the sidecar leaves the photo's own modification time alone, so the 3000 seconds of
    // difference still hold, within the 3600 allowed.
    writeBytes(photo + ".json", sidecarJson("\"1247682600\""));
    f = lumetra::dates::analyseFile(photo);
    EXPECT_EQ(f.takeout, (WallClock {2009, 7, 15, 20, 30, 0}));
    EXPECT_TRUE(f.matchesTakeout);
    EXPECT_TRUE(f.correct());
    EXPECT_TRUE(f.exif().empty()); // a witness of its own, not an EXIF date

    // 3700 seconds is 100 past the hour, so the same sidecar no longer confirms the date.
    setTime(1247682600 + 3700);
    EXPECT_FALSE(lumetra::dates::analyseFile(photo).correct());

    // Valid JSON without a photoTakenTime. The file's time is then set to exactly the date the
    // sidecar used to give, so only the loss of that witness can make the verdict false.
    writeBytes(photo + ".json", "[]");
    setTime(1247682600);
    EXPECT_FALSE(lumetra::dates::analyseFile(photo).correct());
}

} // namespace
