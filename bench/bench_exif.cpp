// SPDX-License-Identifier: GPL-3.0-or-later
// EXIF reader speed over a folder of photos (LUMETRA_BENCH_PHOTOS), against the I/O floor of
// reading each file's first 64 KiB in the same process; and the text conversions of a maker note
// (random bytes, not UTF-8) through the shared tables, against a plain branch per byte.
#include "base/TextCodec.h"
#include "exif/mdlExif.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

// Compares file-level EXIF work and in-memory text conversion with simple baselines. The photo
// benchmarks share one path list, built on first use, and each timed iteration walks all of it, so
// their items per second are files per second and can be set side by side. Each of them calls the
// readiness check before its loop and returns if the list is empty. The text benchmarks need no
// folder: a table-driven conversion and a branching one take the same generated bytes, and their
// rates count input bytes.
const std::vector<std::string>& fPhotos()
{
    // The lambda runs once, so files added to the folder later in the process are not seen. The
    // first call comes from fReady, outside the timed loops.
    static const std::vector<std::string> photos = [] {
        std::vector<std::string> v;
        const char* dir = std::getenv("LUMETRA_BENCH_PHOTOS");
        // The null test must come first, because a path cannot be built from a null pointer. An
        // unset variable or a non-folder leaves the list empty.
        if (dir && std::filesystem::is_directory(dir))
            for (const auto& e : std::filesystem::directory_iterator(dir))
                if (e.is_regular_file())
                    v.push_back(e.path().string());
        // Directory iteration order is unspecified; sorting makes each run visit the files in the
        // same order.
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
            // A file that cannot be opened is passed over here but still counts in the items
            // processed below.
            if (fd < 0)
                continue;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A failed read returns -1, which must not lower the total.
            total += n > 0 ? n : 0;
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
    // Ten iterations over 300 photos count as 3,000 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fPhotos().size()));
}

// What the date analysis does per file: the entry list, then the two date tags.
void BM_ExifDates(benchmark::State& state)
{
    if (!fReady(state))
        return;
    for (auto _ : state) {
        int found = 0;
        for (const std::string& p : fPhotos()) {
            // Both lookups below share this one list, so each file is parsed once per pass.
            const std::vector<mdlExif::ExifEntry> entries = mdlExif::fLoadExif(p);
            if (entries.empty())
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

// A maker note as cameras write them: 40 KB of bytes that look random.
const std::string& fMakerNote()
{
    static const std::string note = [] {
        // The fixed seed gives the same bytes on every run, so both sides of each comparison
        // convert identical input.
        std::mt19937 rng(7);
        std::string s(40000, '\0');
        for (char& c : s)
            c = static_cast<char>(rng() & 0xFF);
        return s;
    }();
    return note;
}

// The reference: a JSON escaper written as a switch, one branch per byte.
void fJsonBranches(std::string& out, std::string_view s)
{
    out += '"';
    for (const char ch : s) {
        // Where char is signed, a byte such as 0xE9 would be negative and pass the c < 0x20 test
        // below as a control character.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04X", c);
                out += buf;
            } else {
                // Bytes from 0x80 up are copied unchanged, so the output need not be valid UTF-8.
                out += ch;
            }
        }
    }
    out += '"';
}

void BM_JsonTable(benchmark::State& state)
{
    std::string out;
    for (auto _ : state) {
        // Without this the text would grow with every iteration.
        out.clear();
        lumetra::text::appendJsonString(out, fMakerNote());
        benchmark::DoNotOptimize(out.data());
    }
    // Counts input bytes, since escapes make the output longer than the note.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fMakerNote().size()));
}

void BM_JsonBranches(benchmark::State& state)
{
    std::string out;
    for (auto _ : state) {
        out.clear();
        fJsonBranches(out, fMakerNote());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fMakerNote().size()));
}

// The reference for the Windows-1252 reading: a branch on each byte's range.
void fWindows1252Branches(std::string& out, std::string_view s)
{
    // Indexed by byte minus 0x80. Five entries, such as 0x81, map to their own value.
    static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C,
        0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Outside 0x80 to 0x9F the byte is already its code point.
        const char32_t cp = c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // Two-byte UTF-8: 0xE9 gives C3 A9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Three-byte UTF-8: byte 0x80 maps to 0x20AC and gives E2 82 AC. No table entry is
            // above 0x2122, so a four-byte form is never needed.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

void BM_Windows1252Table(benchmark::State& state)
{
    std::string out;
    for (auto _ : state) {
        out.clear();
        lumetra::text::appendWindows1252(out, fMakerNote());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fMakerNote().size()));
}

void BM_Windows1252Branches(benchmark::State& state)
{
    std::string out;
    for (auto _ : state) {
        out.clear();
        fWindows1252Branches(out, fMakerNote());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fMakerNote().size()));
}

} // namespace

BENCHMARK(BM_JsonTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonBranches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Windows1252Table)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Windows1252Branches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor64k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExifDates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExifReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumbnail)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
