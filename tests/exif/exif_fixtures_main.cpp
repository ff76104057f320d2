// exif_fixtures FOLDER: writes every fixture of the reader's tests as a file (the fuzzer's seeds).
#include "ExifFixtures.h"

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
    int k = 0;
    for (const auto& [name, bytes] : all) {
        char file[16];
        std::snprintf(file, sizeof file, "seed%03d", k++);
        std::ofstream(dir / file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::printf("%d seeds\n", k);
    return 0;
}
