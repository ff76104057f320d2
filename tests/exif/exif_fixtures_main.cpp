// SPDX-License-Identifier: GPL-3.0-or-later
// exif_fixtures FOLDER: writes every fixture of the reader's tests as a file, named after it (the fuzzer's
// seeds, the cli test's inputs).
#include "ExifFixtures.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: exif_fixtures FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    auto all = exiftest::fGoodInputs();
    for (auto& c : exiftest::fBadInputs())
        all.emplace_back(c.name, c.bytes);
    for (auto& c : exiftest::fSegmentFaults())
        all.emplace_back(c.name, c.bytes);
    int k = 0;
    for (const auto& [name, bytes] : all) {
        // File names from the fixtures' names: "camera II" becomes camera_II.
        std::string file;
        for (const char c : name)
            file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        std::ofstream(dir / file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        ++k;
    }
    std::printf("%d seeds\n", k);
    return 0;
}
