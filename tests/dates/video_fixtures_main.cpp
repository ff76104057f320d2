// SPDX-License-Identifier: GPL-3.0-or-later
// video_fixtures FOLDER: writes a few containers that carry a date, one of each form the reader knows
// and a Takeout sidecar (the video date fuzzer's seeds).
#include "support/VideoBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
    using namespace videobuild;
    if (argc != 2) {
        std::fputs("usage: video_fixtures FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // Creates missing parent folders too, and accepts a folder that already exists.
    std::filesystem::create_directories(dir);
    // 1247682600 in Unix seconds is 15 July 2009, 18:30:00 UTC, the same clock reading that the
    // AVI seed holds as text.
    const uint64_t t = quickTime(1247682600);
    // The creation date here is of 2019, ten years after the one in the movie header, so a
    // reader's result shows which of the two it took. The flag selects between two forms of the
    // metadata, and the seeds use both.
    const auto apple = [](bool full) {
        return keysMeta({{"com.apple.quicktime.make", "Apple"},
                            {"com.apple.quicktime.creationdate", "2019-07-15T23:31:00+0500"}},
            full);
    };
    const std::vector<std::pair<const char*, std::string>> seeds = {
        {"mov", ftyp() + box("mdat", "xxxx") + box("moov", mvhd(t) + apple(false))},
        {"mp4_udta", ftyp("isom") + box("moov", mvhd(t, 1) + box("udta", apple(true)))},
        {"mp4_64", box64("mdat", "xxxxxxxx") + box64("moov", mvhd(t))},
        {"avi",
            avi(list("hdrl",
                    chunk("avih", std::string(56, '\0')) + chunk("IDIT", "Wed Jul 15 18:30:00 2009\n"))
                + list("INFO", chunk("ICRD", "2009-07-15 18:30:00")) + list("movi", chunk("00dc", "xx")))},
        {"wmv", asf(asfTicks(1247682600))},
        {"json",
            R"({"title": "a.jpg", "photoTakenTime": {"timestamp": "1247682600", "formatted": ""},)"
            R"( "geoData": {"latitude": 1.5e2, "x": [true, false, null, "\u00e9"]}})"},
    };
    // The first item is the whole file name. Binary mode and an explicit length keep line feeds
    // and zero bytes as they are, and the temporary stream closes its file at the end of the
    // statement.
    for (const auto& [name, bytes] : seeds)
        std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    std::printf("%zu seeds\n", seeds.size());
    return 0;
}
