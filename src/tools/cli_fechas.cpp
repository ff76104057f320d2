// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli fechas FICHERO...: the date analysis of each file, one JSON object a line.
#include "tools/cli.h"

#include "base/TextCodec.h"
#include "dates/FileDates.h"

#include <algorithm>
#include <cstdio>
#include <sched.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// "dd/MM/yyyy HH:mm:ss", or "" for the empty date and for the window's "no date" (30/12/1899
// 00:00:00), which it cannot tell from none. Written digit by digit: this runs for six dates of every
// file.
void fAnadirFecha(std::string& out, const lumetra::WallClock& r)
{
    constexpr lumetra::WallClock kVacia {1899, 12, 30, 0, 0, 0};
    out += '"';
    if (!r.empty() && r != kVacia) {
        const int y = r.year, m = r.month, d = r.day;
        const int h = r.hour, min = r.minute, s = r.second;
        if (y < 0 || y > 9999) { // a file time far out of the usual range
            char buf[40];
            const int n = std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d, m, y, h, min, s);
            out.append(buf, n > 0 ? size_t(n) : 0);
            out += '"';
            return;
        }
        char buf[19];
        const auto dos = [&buf](int at, int v) {
            buf[at] = char('0' + v / 10);
            buf[at + 1] = char('0' + v % 10);
        };
        dos(0, d);
        buf[2] = '/';
        dos(3, m);
        buf[5] = '/';
        dos(6, y / 100);
        dos(8, y % 100);
        buf[10] = ' ';
        dos(11, h);
        buf[13] = ':';
        dos(14, min);
        buf[16] = ':';
        dos(17, s);
        out.append(buf, sizeof buf);
    }
    out += '"';
}

void fAnadirBool(std::string& out, const char* clave, bool b)
{
    out += ",\"";
    out += clave;
    out += b ? "\":true" : "\":false";
}

void fAnadirCampo(std::string& out, const char* clave, const lumetra::WallClock& fecha)
{
    out += ",\"";
    out += clave;
    out += "\":";
    fAnadirFecha(out, fecha);
}

// A run of files analysed by one thread: its JSON lines and its error lines.
struct cTramo {
    size_t desde = 0, hasta = 0;
    std::string salida;
    std::string errores;
};

void fAnalizar(const std::vector<std::string_view>& ficheros, cTramo& t)
{
    std::string& linea = t.salida;
    linea.reserve((t.hasta - t.desde) * 400);
    std::string strRuta;
    for (size_t i = t.desde; i < t.hasta; ++i) {
        strRuta.assign(ficheros[i]);
        // A JSON string is text: a name that is not UTF-8 would read there as another file's.
        if (!lumetra::text::isValidUtf8(strRuta)) {
            t.errores += lumetra::cli::messageLine(strRuta, lumetra::cli::kNotUtf8);
            continue;
        }
        const lumetra::dates::FileDates f = lumetra::dates::analyseFile(strRuta);
        if (!f.hasData || !f.readable)
            t.errores += lumetra::cli::messageLine(strRuta, "no se puede leer");
        linea += "{\"path\":";
        lumetra::text::appendJsonString(linea, strRuta);
        fAnadirBool(linea, "datos", f.hasData);
        fAnadirCampo(linea, "fichero", f.file);
        fAnadirCampo(linea, "exif_modificacion", f.exifModified);
        fAnadirCampo(linea, "exif_original", f.exifOriginal);
        fAnadirCampo(linea, "exif", f.exif());
        linea += f.exifOrigin == lumetra::dates::ExifOrigin::exif ? ",\"fuente_exif\":\"exif\""
            : f.exifOrigin == lumetra::dates::ExifOrigin::video   ? ",\"fuente_exif\":\"video\""
                                                                  : ",\"fuente_exif\":\"\"";
        fAnadirCampo(linea, "nombre1", f.name1);
        fAnadirCampo(linea, "nombre2", f.name2);
        fAnadirCampo(linea, "takeout", f.takeout);
        fAnadirBool(linea, "coincide_exif", f.matchesExif);
        fAnadirBool(linea, "coincide_nombre", f.matchesName);
        fAnadirBool(linea, "coincide_takeout", f.matchesTakeout);
        fAnadirBool(linea, "correcta", f.correct());
        linea += "}\n";
    }
}

// The CPUs this process may run on (taskset and cgroups narrow them).
size_t fCpusPermitidas()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return 1;
    return size_t(std::max(1, CPU_COUNT(&cpus)));
}

} // namespace

int fCliFechas(const lumetra::cli::CommandLine& line)
{
    const std::vector<std::string_view>& ficheros = line.args;

    // Files are analysed in rounds of at most kRonda (so that the output of a long list is not held
    // in memory), each round in contiguous runs on as many threads as this process may use. Every run
    // fills its own buffers, which are written in argument order: the output is the one a single
    // thread gives. A thread gets at least kPorHilo files, or starting it would cost more than it saves.
    constexpr size_t kPorHilo = 32;
    constexpr size_t kRonda = 8192;
    const size_t intCpus = fCpusPermitidas();
    int intEstado = kExitOk;
    std::vector<cTramo> tramos;
    std::vector<std::thread> hilos;
    for (size_t desde = 0; desde < ficheros.size(); desde += kRonda) {
        const size_t n = std::min(kRonda, ficheros.size() - desde);
        const size_t intHilos = std::clamp<size_t>(n / kPorHilo, 1, intCpus);
        tramos.resize(intHilos);
        for (size_t k = 0; k < intHilos; ++k) {
            cTramo& t = tramos[k];
            t.desde = desde + n * k / intHilos;
            t.hasta = desde + n * (k + 1) / intHilos;
            t.salida.clear();
            t.errores.clear();
        }
        hilos.clear();
        try {
            for (size_t k = 1; k < tramos.size(); ++k)
                hilos.emplace_back(fAnalizar, std::cref(ficheros), std::ref(tramos[k]));
        } catch (const std::system_error&) {
            // No more threads to be had: this thread analyses the runs left without one.
        }
        fAnalizar(ficheros, tramos[0]);
        for (size_t k = 0; k < tramos.size(); ++k) {
            if (k > 0 && k <= hilos.size())
                hilos[k - 1].join();
            else if (k > 0)
                fAnalizar(ficheros, tramos[k]);
            const cTramo& t = tramos[k];
            if (!t.errores.empty()) {
                lumetra::cli::flushOut();
                std::fwrite(t.errores.data(), 1, t.errores.size(), stderr);
                intEstado = kExitSomeFailed;
            }
            lumetra::cli::writeOut(t.salida);
        }
        // Output that cannot be written ends the run; the rounds left would be analysed for nothing.
        if (lumetra::cli::outFailed())
            break;
    }
    return intEstado;
}
