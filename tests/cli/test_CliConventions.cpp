// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line conventions of lumetra-cli, lumetra and lumetra-abrir, one table: --help and
// --version on standard output with status 0, a subcommand's own --help, "--" ending the options,
// "-" and /dev/stdout as outputs, and every message on standard error as one line "PROGRAM: ...".
#include "RunProgram.h"

#include <cstdlib>
#include <gtest/gtest.h>

using lumetra::test::readAll;
using lumetra::test::runProgram;
using lumetra::test::RunResult;

namespace {

// Runs the built programs as child processes and compares exit status, standard output and
// standard error with a table of cases. SetUp first builds a small tree under /tmp: a folder R
// with two photos, and two catalogues made by escanear itself, one of which is kept as the
// expected text for later scans. run() gives each child a controlled environment and a current
// folder inside that tree, so rows can use short names such as R/a.jpg. One loop then checks every
// row, and also the form of each line on standard error.
void write(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so no late flush can change the
    // times set below.
    std::ofstream(path, std::ios::binary) << bytes;
    // Access time first, then modification time; a fixed date keeps the photos the same in every
    // run.
    const timespec times[2] = {{1237118400, 0}, {1237118400, 0}}; // 15/03/2009 12:00 UTC
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string lines(const std::string& text)
{
    // Makes an empty output visible in a failure message.
    return text.empty() ? "(nothing)" : text;
}

// Each test gets a new tree, removed afterwards whether it passed or not.
class CliConventions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so this must be a writable array and not a
        // pointer to a literal.
        char templ[] = "/tmp/lumetra-conventions-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        base = templ;
        // These must exist before the first run(): the child's output files are created in /tmp
        // under base, and runProgram's child exits with 127 if it cannot open them.
        for (const char* d : {"/R", "/tmp", "/run"})
            ASSERT_EQ(::mkdir((base + d).c_str(), 0700), 0);
        write(base + "/R/a.jpg", "a");
        write(base + "/R/-raro.jpg", "raro");
        // The first scan leaves R as the later rows find it, with Lumetra.dat inside; the second
        // scans that same tree and gives the text they are compared with.
        ASSERT_EQ(run(LUMETRA_CLI, {"escanear", "R", "R/Lumetra.dat"}).status, 0);
        ASSERT_EQ(run(LUMETRA_CLI, {"escanear", "R", "catalogo.dat"}).status, 0);
        catalogue = readAll(base + "/catalogo.dat");
        // Guards the reference itself: if it were empty, a scan that printed nothing would pass as
        // equal. Catalogue lines end in CRLF.
        ASSERT_NE(catalogue.find("/R/a.jpg\r\n"), std::string::npos);
    }
    // The scratch folder here is /tmp itself, because the output files of rm cannot sit in the
    // tree it is deleting.
    void TearDown() override { runProgram("/bin/rm", {"-rf", base}, "/tmp"); }

    // folder is appended to base, so it begins with "/", as in "/R"; empty means base itself.
    // stdoutPath is passed on unchanged.
    RunResult run(const std::string& program, const std::vector<std::string>& args,
        const std::string& folder = {}, const std::string& stdoutPath = {})
    {
        // runProgram puts these ahead of the inherited variables, so they win over the caller's.
        // LC_ALL keeps system messages in English, as the table expects, and the temporary and
        // cache folders stay inside the tree that TearDown deletes.
        std::vector<std::string> env = {"TMPDIR=" + base + "/tmp", "XDG_RUNTIME_DIR=" + base + "/run",
            "XDG_CACHE_HOME=" + base + "/tmp", "LC_ALL=C.UTF-8", "TZ=Europe/Madrid"};
        // No display for the window's programs: --help and --version must not need one (Qt's xcb
        // aborts without it).
        if (program != LUMETRA_CLI)
            env.insert(env.end(), {"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="});
        return runProgram(program, args, base + "/tmp", base + folder, env, stdoutPath);
    }

    // base is an absolute path with no final "/"; both are filled by SetUp.
    std::string base, catalogue;
};

TEST_F(CliConventions, OneTableForTheThreePrograms)
{
    const std::string cli = LUMETRA_CLI, app = LUMETRA_APP, abrir = LUMETRA_ABRIR;
    // A marker, not expected text: a row that carries it is compared with the whole catalogue
    // instead of by its beginning.
    const std::string kCatalogue = "<the catalogue of R>";
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int status;
        std::string out; // its beginning; "" for nothing at all
        std::string err; // a part of it; "" for nothing at all
        // The rows for -raro.jpg need "/R" here, since "R/-raro.jpg" would not begin with "-" and
        // so would not look like an option.
        std::string folder = {}; // under the test's folder
        // When set, runProgram returns an empty out, so such a row expects "". Writes to /dev/full
        // fail with ENOSPC, which is how the rows provoke an output error.
        std::string stdoutPath = {};
    };
    // The rows share one tree and run in order, so a row that changed R would affect those after
    // it.
    std::vector<Case> cases = {
        {cli, {"--help"}, 0, "Uso: lumetra-cli ORDEN", ""},
        {cli, {"--version"}, 0, "lumetra-cli (Lumetra) 1.", ""},
        {cli, {"fechas", "--version"}, 0, "lumetra-cli (Lumetra) 1.", ""},
        {cli, {}, 2, "", "lumetra-cli: falta la orden (véase 'lumetra-cli --help')\n"},
        {cli, {"ordenar", "R"}, 2, "", "lumetra-cli: orden desconocida 'ordenar'"},
        {cli, {"--json"}, 2, "", "lumetra-cli: opción desconocida '--json'"},
        // A subcommand's --help anywhere before "--", even after its arguments: no walk of "--help".
        {cli, {"escanear", "R", "--help"}, 0, "Uso: lumetra-cli escanear RAIZ [SALIDA|-]\n", ""},
        {cli, {"escanear", "--", "--help"}, 2, "", "lumetra-cli: --help: No such file or directory\n"},
        {cli, {"escanear", "--x", "R"}, 2, "",
            "lumetra-cli: escanear: opción desconocida '--x' (véase 'lumetra-cli escanear --help')\n"},
        {cli, {"escanear"}, 2, "", "lumetra-cli: escanear: faltan argumentos"},
        {cli, {"escanear", "a", "b", "c"}, 2, "", "lumetra-cli: escanear: sobra el argumento 'c'"},
        {cli, {"escanear", ""}, 2, "", "lumetra-cli: escanear: RAIZ vacía"},
        {cli, {"escanear", "falta"}, 2, "", "lumetra-cli: falta: No such file or directory\n"},
        // Outputs: "-" and /dev/stdout are standard output, a device is written straight.
        {cli, {"escanear", "R"}, 0, kCatalogue, ""},
        {cli, {"escanear", "R", "-"}, 0, kCatalogue, ""},
        {cli, {"escanear", "R", "/dev/stdout"}, 0, kCatalogue, ""},
        {cli, {"escanear", "R", "/dev/null"}, 0, "", ""},
        {cli, {"escanear", "R", "/dev/full"}, 2, "", "lumetra-cli: /dev/full: No space left on device\n"},
        {cli, {"escanear", "R"}, 2, "",
            "lumetra-cli: error de escritura en la salida estándar: No space left on device\n", {},
            "/dev/full"},
        {cli, {"--help"}, 2, "",
            "lumetra-cli: error de escritura en la salida estándar: No space left on device\n", {},
            "/dev/full"},
        // "--" ends the options: a name beginning with "-" is then a file.
        {cli, {"fechas", "-raro.jpg"}, 2, "", "lumetra-cli: fechas: opción desconocida '-raro.jpg'", "/R"},
        {cli, {"fechas", "--", "-raro.jpg"}, 0, "{\"path\":\"-raro.jpg\",\"datos\":true", "", "/R"},
        {cli, {"fechas", "falta.jpg"}, 1, "{\"path\":\"falta.jpg\"",
            "lumetra-cli: falta.jpg: no se puede leer\n"},
        {cli, {"exif", "--json", "R/falta.jpg"}, 1, "{\"path\":\"R/falta.jpg\"",
            "lumetra-cli: R/falta.jpg: File does not exist\n"},
        // Values as "--name value" or "--name=value".
        {cli, {"corregir", "--raiz=R", "--fecha=15/03/2008", "R/a.jpg"}, 0,
            base + "/R/a.jpg\t" + base + "/R/20080315_a.jpg\t15/03/2008 12:00:00\n", ""},
        {cli, {"corregir", "R/a.jpg", "--raiz", "R", "--fecha", "15/03/2008"}, 0, base + "/R/a.jpg\t", ""},
        {cli, {"corregir", "--raiz", "R", "--aplicar=si", "R/a.jpg"}, 2, "",
            "lumetra-cli: corregir: no lleva valor la opción '--aplicar'"},
        {cli, {"corregir", "--raiz"}, 2, "", "lumetra-cli: corregir: falta el valor de la opción '--raiz'"},
        {cli, {"corregir", "--raiz", "R", "R/a.jpg"}, 2, "",
            "lumetra-cli: corregir: hace falta --fecha, --desde o --desplazar"},
        {cli, {"corregir", "--raiz", "R", "--desde", "gps", "R/a.jpg"}, 2, "",
            "lumetra-cli: corregir: --desde: exif, nombre o takeout"},
        {cli, {"filtrar", "R", "--modo", "xor"}, 2, "", "lumetra-cli: filtrar: --modo: and, or o nor"},
        {cli, {"miniaturas", "--tamano", "50", "R"}, 2, "",
            "lumetra-cli: miniaturas: --tamano: 66, 100 o 133"},
        {cli, {"baul", "--vaciar", "R/a.jpg"}, 2, "", "lumetra-cli: baul: --vaciar no lleva archivos"},
        {cli, {"conflictos", "falta"}, 2, "", "/falta/Lumetra.dat: No such file or directory\n"},
        {cli, {"deshacer", "falta"}, 2, "", "/falta/: no es una carpeta\n"},
        // The window's program and the launcher answer --help and --version without a display.
        {app, {"--help"}, 0, "Uso: lumetra [___CARPETA]\n", ""},
        {app, {"--version"}, 0, "lumetra (Lumetra) 1.", ""},
        {abrir, {"--help"}, 0, "Uso: lumetra-abrir [CARPETA|ARCHIVO]\n", ""},
        {abrir, {"--version"}, 0, "lumetra-abrir (Lumetra) 1.", ""},
        {abrir, {"--x"}, 2, "", "lumetra-abrir: --x: opción desconocida (véase 'lumetra-abrir --help')\n"},
        {abrir, {"--", "--x"}, 2, "", "lumetra-abrir: --x: no existe\n"},
        {abrir, {"R", "R"}, 2, "", "lumetra-abrir: R: sobra"},
    };
    // Every subcommand has its own help, on standard output.
    for (const char* sub :
        {"escanear", "exif", "fechas", "conflictos", "filtrar", "miniaturas", "baul", "corregir", "deshacer"})
        cases.push_back({cli, {sub, "--help"}, 0, std::string("Uso: lumetra-cli ") + sub + ' ', ""});

    for (const Case& c : cases) {
        // Keeps what follows the last "/": "/x/lumetra-cli" gives "lumetra-cli". Without a slash,
        // npos + 1 wraps to 0 and the whole name stays.
        std::string what = c.program.substr(c.program.rfind('/') + 1);
        for (const std::string& a : c.args)
            what += " '" + a + "'";
        // Adds the command line to every failure reported in this pass, as the checks below do not
        // say which row they belong to.
        SCOPED_TRACE(what + (c.stdoutPath.empty() ? "" : " > " + c.stdoutPath));
        const RunResult r = run(c.program, c.args, c.folder, c.stdoutPath);
        EXPECT_EQ(r.status, c.status) << lines(r.err);
        // rfind(text, 0) can match only at position 0, so the last branch tests a prefix; that
        // leaves version numbers and the rest of a help text free.
        if (c.out == kCatalogue)
            EXPECT_EQ(r.out, catalogue);
        else if (c.out.empty())
            EXPECT_EQ(r.out, "");
        else
            EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << lines(r.out);
        // Searched for anywhere, because some messages hold the random name of the test's folder
        // before the part that is known.
        if (c.err.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << lines(r.err);
        // Every message is one line of its own, LF only, that names the program.
        const std::string prefix = c.program.substr(c.program.rfind('/') + 1) + ": ";
        EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
        // at is the start of each line: in "p: a\np: b\n" it takes 0 and 5, then 10, which is the
        // size, and the loop ends.
        for (size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1) {
            EXPECT_EQ(r.err.compare(at, prefix.size(), prefix), 0) << r.err.substr(at);
            // With no further line end, find would give npos and npos + 1 is 0, so the loop would
            // start again from the beginning and never finish.
            if (r.err.find('\n', at) == std::string::npos)
                break;
        }
    }
}

} // namespace
