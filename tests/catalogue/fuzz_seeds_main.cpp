// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed inputs of the catalogue, settings and journal fuzzers into DIR/catalogue,
// DIR/ini and DIR/journal (formats in fuzz_catalogue.cpp, fuzz_ini.cpp and fuzz_journal.cpp).
//   catalogue_fuzz_seeds DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Close comes before the test because it flushes: a disk that fills up late shows in the stream's
// state just then. A failed open sets that state too, so one result covers open, write and close.
// Binary mode leaves the CR, LF and zero bytes of the seeds as they are, and truncation lets a
// second run replace the first one's files.
bool write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

// A file line of a journal entry: old path, new path, old time, new time.
std::string fileLine(const std::string& from, const std::string& to, const char* oldTime, const char* newTime)
{
    // Names go in as given, with no escaping, so a name with a tab or a backslash needs its line
    // spelt out by hand, as the "escaped" seed does. "$R/" stays as text here; the fuzz target
    // puts its own root in its place.
    return "F $R/" + from + "\t$R/" + to + "\t" + oldTime + "\t" + newTime + "\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: catalogue_fuzz_seeds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error code is not looked at: a folder that could not be made shows up later as a failed
    // write of its seeds.
    for (const char* sub : {"catalogue", "ini", "journal"})
        std::filesystem::create_directories(dir / sub, ec);

    // The first byte is the read's piece size.
    const std::string rec = "/fotos/2024/IMG_0001.JPG\r\n2024/05/01 10:20:30\r\n 123456 \r\n"
                            "/fotos/2024/VID_0002.MP4\r\n2024/05/02 11:00:00\r\n 98765432 \r\n";
    // A hex escape runs on while hex digits follow, so the leading byte must be followed by
    // another kind of character ("\x07" is a separate literal, "\x05/a" stops at the slash). A
    // text starting with a digit or a to f would be swallowed into the escape.
    const std::vector<std::pair<const char*, std::string>> catalogue {
        {"crlf", "\x07" + rec},
        {"lf", "\x03/a/b.jpg\n2020/01/01 00:00:00\n 1 \n/a/c.jpeg\n2020/01/02 00:00:00\n 2 \n"},
        {"cr", "\x05/a/b.jpg\r2020/01/01 00:00:00\r 1 \r"},
        {"blank-lines", "\x01\r\n/a/b.jpg\r\n\r\n2020/01/01 00:00:00\r\n 7 \r\n\r\n"},
        {"rejected",
            "\x0b/a/X_b.jpg\r\nd\r\n 1 \r\n/a/c.txt\r\nd\r\n 2 \r\n/a/\xff.jpg\r\nd\r\n 3 "
            "\r\n/a/e.jpg\r\nd\r\n-4\r\n"},
        {"cut", "\x02" + rec + "/fotos/2024/IMG_0003.JPG\r\n2024/05/03"},
        {"odd-date",
            "\x09/a/b.JPG\r\n31/12/2023 23:59\r\n 0 \r\n/a/c.MOV\r\n2023/02/30 25:61:61\r\n "
            "999999999999999999 \r\n"},
    };
    // Three bytes pick section, key and value; the file follows.
    const std::vector<std::pair<const char*, std::string>> ini {
        {"general",
            std::string("\x01\x00\x05", 3)
                + "[GENERAL]\r\nANCHO=3000\r\nTAM_MINI=1\r\nSELEC=/fotos/a.jpg\r\n"},
        {"bom",
            std::string("\x01\x02\x03", 3) + "\xEF\xBB\xBF[general]\nancho = 4000\n; nota\n[OTRA]\nX=1\n"},
        {"quoted", std::string("\x00\x01\x00", 3) + "[FOTOS]\r\nB=\"entre comillas\"\r\nOTRA_CLAVE='x'\r\n"},
        {"no-section",
            std::string("\x01\x03\x02", 3) + "ANCHO=1\r\n[GENERAL\r\nFORMATOS=1\r\nFOTOVIDEO=9\r\n"},
        {"empty", std::string("\x01\x04\x00", 3)},
    };
    const std::string header = "lumetra-fechas 1\n";
    // 1704103200 is 2024-01-01 10:00:00 UTC, which agrees with the 20240101 prefix of the new
    // name.
    const std::string renamed = fileLine("a.jpg", "20240101_a.jpg", "100.000000000", "1704103200.000000000");
    // Both paths are the same, so the entry changes just the time; its half second also puts a
    // fraction other than zero into the journal.
    const std::string timeOnly = fileLine("b.jpg", "b.jpg", "100.000000000", "1704103200.500000000");
    // The lines before "--" set how far the work had got when it stopped. For the same entry,
    // a.jpg at 100 means nothing was done, 20240101_a.jpg at 1704103200 means it was complete, and
    // "a.jpg=20240101_a.jpg" gives one file both names, as between a link and an unlink. The undo
    // entry swaps paths and times.
    const std::vector<std::pair<const char*, std::string>> journal {
        {"cut-before-rename", "a.jpg\t100\n--\n" + header + "C 1\n" + renamed + "P ?\n"},
        {"cut-after-rename", "20240101_a.jpg\t1704103200\n--\n" + header + "C 1\n" + renamed + "P ?\n"},
        {"cut-between-names", "a.jpg=20240101_a.jpg\t100\n--\n" + header + "C 1\n" + renamed + "P ?\n"},
        {"time-only", "b.jpg\t1704103200\n--\n" + header + "C 1\n" + timeOnly + "P ?\n"},
        {"two-files", "a.jpg\t100\nb.jpg\t100\n--\n" + header + "C 2\n" + renamed + timeOnly + "P ?\n"},
        {"undo-cut",
            "20240101_a.jpg\t1704103200\n--\n" + header + "C 1\n" + renamed + "P ?\nD 0\nU 1\n"
                + fileLine("20240101_a.jpg", "a.jpg", "1704103200.000000000", "100.000000000") + "P ?\n"},
        {"finished-then-torn",
            "20240101_a.jpg\t1704103200\n--\n" + header + "C 1\n" + renamed + "P ?\nD 0\nC 1\nF $R/b"},
        {"sidecar-cut-between",
            "20240101_a.jpg\t1704103200\na.jpg.json\t100\n--\n" + header + "C 1\n" + renamed
                + "S $R/a.jpg.json\t$R/20240101_a.jpg.json\nP ?\n"},
        {"bad-seal", "a.jpg\t100\n--\n" + header + "C 1\n" + renamed + "P 0123456789abcdef\n"},
        {"escaped",
            "a\tb\t100\n--\n" + header + "C 1\nF $R/a\\tb\t$R/c\\\\d\t100.000000000\t200.000000000\nP ?\n"},
    };
    // Write stands on the left of && so that it still runs after an earlier failure: the seeds
    // that can be written are written, and one failure is enough for status 1. The seed's name is
    // its file name, so it must be unique within its list.
    bool ok = true;
    for (const auto& [name, bytes] : catalogue)
        ok = write(dir / "catalogue" / name, bytes) && ok;
    for (const auto& [name, bytes] : ini)
        ok = write(dir / "ini" / name, bytes) && ok;
    for (const auto& [name, bytes] : journal)
        ok = write(dir / "journal" / name, bytes) && ok;
    if (!ok) {
        std::fprintf(stderr, "catalogue_fuzz_seeds: cannot write the seeds in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
