// EXIF reader speed over a folder of photos (LUMETRA_BENCH_PHOTOS), against the I/O floor of
// reading each file's first 64 KiB in the same process.
#include "mdlExif.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

const std::vector<std::string>& fPhotos()
{
    static const std::vector<std::string> photos = [] {
        std::vector<std::string> v;
        const char* dir = std::getenv("LUMETRA_BENCH_PHOTOS");
        if (dir && std::filesystem::is_directory(dir))
            for (const auto& e : std::filesystem::directory_iterator(dir))
                if (e.is_regular_file())
                    v.push_back(e.path().string());
        std::sort(v.begin(), v.end());
        return v;
    }();
    return photos;
}

bool fReady(benchmark::State& state)
{
    if (fPhotos().empty()) {
        state.SkipWithError("set LUMETRA_BENCH_PHOTOS to a folder of JPEG photos");
        return false;
    }
    return true;
}

// open, read the first 64 KiB, close: nothing parsed.
void BM_Floor64k(benchmark::State& state)
{
    if (!fReady(state))
        return;
    static char buf[65536];
    for (auto _ : state) {
        long total = 0;
        for (const std::string& p : fPhotos()) {
            const int fd = ::open(p.c_str(), O_RDONLY);
            if (fd < 0)
                continue;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            total += n > 0 ? n : 0;
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fPhotos().size()));
}

// What the date analysis does per file: the entry list, then the two date tags.
void BM_ExifDates(benchmark::State& state)
{
    if (!fReady(state))
        return;
    std::vector<mdlExif::ExifEntry> entries;
    for (auto _ : state) {
        int found = 0;
        for (const std::string& p : fPhotos()) {
            if (!mdlExif::fLoadExif(p, entries))
                continue;
            found += mdlExif::fExifValue(entries, "0132", true).has_value();
            found += mdlExif::fExifValue(entries, "9003", true).has_value();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fPhotos().size()));
}

void BM_ExifReport(benchmark::State& state)
{
    if (!fReady(state))
        return;
    for (auto _ : state)
        for (const std::string& p : fPhotos())
            benchmark::DoNotOptimize(mdlExif::fExifReport(p));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fPhotos().size()));
}

void BM_Thumbnail(benchmark::State& state)
{
    if (!fReady(state))
        return;
    for (auto _ : state)
        for (const std::string& p : fPhotos())
            benchmark::DoNotOptimize(mdlExif::fThumbnailJpegFromFile(p));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fPhotos().size()));
}

} // namespace

BENCHMARK(BM_Floor64k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExifDates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExifReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumbnail)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
