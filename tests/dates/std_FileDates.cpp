// SPDX-License-Identifier: GPL-3.0-or-later
// The date layer on its own, without Qt: what only file names as bytes can show, and lumetra-cli
// reading such a name.
#include "dates/FileDates.h"
#include "support/ExifBuilder.h"
#include "support/StdFiles.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using lumetra::WallClock;
using lumetra::test::TempDir;

// Writes bytes to path and sets its modification time to the local wall-clock reading given.
void fEscribir(const std::string& path, const std::string& bytes, const WallClock& local)
{
    lumetra::test::writeBytes(path, bytes);
    lumetra::test::setLocalMtime(path, local);
}

std::string fFoto(const char* dateTimeOriginal)
{
    exifbuild::CameraPhoto c;
    c.dateTime = std::nullopt;
    c.dateTimeOriginal = dateTimeOriginal;
    return exifbuild::fCameraPhoto(c);
}

TEST(NameBytes, OnlyAsciiDigitsCountWhateverTheOtherBytes)
{
    const struct {
        const char* name;
        WallClock first, second;
    } cases[] = {
        // Full-width and Arabic-Indic digits are digits to Unicode, not to the rule.
        {"\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x99\xEF\xBC\x90\xEF\xBC\x97\xEF\xBC\x91\xEF\xBC\x95."
         "jpg",
            {}, {}},
        {"\xD9\xA2\xD9\xA0_20090715.jpg", {2009, 7, 15}, {715, 9, 20}},
        // Bytes that are not UTF-8 at all stand between digits like any letter.
        {"\xFF\xFE"
         "2512\xC3"
         "2014.avi",
            {}, {2014, 12, 25}},
        {"\x80"
         "2009\xE9"
         "0715",
            {2009, 7, 15}, {715, 9, 20}},
    };
    for (const auto& c : cases) {
        const lumetra::dates::NameDates d = lumetra::dates::datesFromName(c.name);
        EXPECT_EQ(d.first, c.first) << c.name;
        EXPECT_EQ(d.second, c.second) << c.name;
    }
}

TEST(FileDatesLayer, OnlyTheNameAfterTheLastSlashIsRead)
{
    // The folder spells a day; the name does not.
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string carpeta = dir.path + "/20110101";
    ASSERT_EQ(::mkdir(carpeta.c_str(), 0700), 0);
    fEscribir(carpeta + "/DSC.jpg", "x", {2011, 1, 1, 12, 0, 0});
    const lumetra::dates::FileDates f = lumetra::dates::analyseFile(carpeta + "/DSC.jpg");
    ASSERT_TRUE(f.hasData);
    EXPECT_EQ(f.file, (WallClock {2011, 1, 1, 12, 0, 0}));
    EXPECT_TRUE(f.name1.empty());
    EXPECT_TRUE(f.name2.empty());
    EXPECT_FALSE(f.correct());
}

struct Salida {
    int status = -1;
    std::string out, err;
};

std::string fLeer(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs lumetra-cli with the arguments as bytes, its output into files of dir.
Salida fLumetraCli(const std::string& dir, std::vector<std::string> args)
{
    args.insert(args.begin(), LUMETRA_CLI);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = dir + "/.out", err = dir + "/.err";
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&acciones, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Salida r;
    pid_t pid = 0;
    int estado = 0;
    if (posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), environ) == 0
        && ::waitpid(pid, &estado, 0) == pid && WIFEXITED(estado))
        r.status = WEXITSTATUS(estado);
    posix_spawn_file_actions_destroy(&acciones);
    r.out = fLeer(out);
    r.err = fLeer(err);
    return r;
}

TEST(FileDatesLayer, ANameThatIsNotUtf8IsReadAndNeverShownAsAnother)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    // Latin-1 "año" and a stray byte: the name as an old camera or a copy from elsewhere left it.
    const std::string nombre = "a\xF1o_\xFF_20090715.jpg";
    const std::string ruta = dir.path + "/" + nombre;
    fEscribir(ruta, fFoto("2009:07:15 18:30:00"), {2009, 7, 15, 18, 40, 0});

    const lumetra::dates::FileDates f = lumetra::dates::analyseFile(ruta);
    ASSERT_TRUE(f.hasData);
    EXPECT_TRUE(f.readable);
    EXPECT_EQ(f.file, (WallClock {2009, 7, 15, 18, 40, 0}));
    EXPECT_EQ(f.exif(), (WallClock {2009, 7, 15, 18, 30, 0}));
    EXPECT_EQ(f.name1, (WallClock {2009, 7, 15}));
    EXPECT_TRUE(f.matchesExif);
    EXPECT_TRUE(f.matchesName);

    // A JSON string holds text, where the name would read as another file's (each stray byte as
    // U+FFFD): the JSON outputs refuse it, and the message shows its bytes.
    const std::string refusal
        = "lumetra-cli: " + dir.path + "/a\\xF1o_\\xFF_20090715.jpg: el nombre no es UTF-8";
    for (const std::vector<std::string>& args :
        {std::vector<std::string> {"fechas", ruta}, std::vector<std::string> {"exif", "--json", ruta}}) {
        const Salida s = fLumetraCli(dir.path, args);
        EXPECT_EQ(s.status, 1) << args[0];
        EXPECT_EQ(s.out, "") << args[0];
        EXPECT_EQ(s.err.rfind(refusal, 0), 0u) << s.err;
        EXPECT_EQ(s.err.find('\n'), s.err.size() - 1) << s.err;
    }
    // The text report names the file as the system does, byte for byte.
    const Salida exif = fLumetraCli(dir.path, {"exif", ruta, ruta});
    EXPECT_EQ(exif.status, 0) << exif.err;
    EXPECT_EQ(exif.out.rfind("== " + ruta + "\n", 0), 0u) << exif.out;

    const Salida falta = fLumetraCli(dir.path, {"fechas", dir.path + "/falta.jpg"});
    EXPECT_EQ(falta.status, 1);
    EXPECT_EQ(falta.err, "lumetra-cli: " + dir.path + "/falta.jpg: no se puede leer\n");
}

} // namespace
