// lumetra-cli fechas FICHERO...: the date analysis of each file, one JSON object a line.
#include "cli.h"

#include "TextCodec.h"
#include "clsFile.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <sched.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// "dd/MM/yyyy HH:mm:ss", or "" for the empty date. Written digit by digit: this runs for six dates of
// every file.
void fAnadirFecha(std::string& out, const clsFile::Reloj& r)
{
    static const QDate vacia(1899, 12, 30);
    out += '"';
    if (!r.bolVacia() && !(r.date == vacia && r.time == QTime(0, 0))) {
        int y = 0, m = 0, d = 0;
        r.date.getDate(&y, &m, &d);
        const int h = r.time.hour(), min = r.time.minute(), s = r.time.second();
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

void fAnadirTexto(std::string& out, const QByteArray& utf8)
{
    lumetra::text::appendJsonString(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void fAnadirBool(std::string& out, const char* clave, bool b)
{
    out += ",\"";
    out += clave;
    out += b ? "\":true" : "\":false";
}

void fAnadirCampo(std::string& out, const char* clave, const clsFile& f, clsFile::Fecha fecha)
{
    out += ",\"";
    out += clave;
    out += "\":";
    fAnadirFecha(out, f.fReloj(fecha));
}

// A run of files analysed by one thread: its JSON lines and its error lines.
struct cTramo {
    qsizetype desde = 0, hasta = 0;
    std::string salida;
    std::string errores;
};

void fAnalizar(const QStringList& ficheros, cTramo& t)
{
    clsFile objFichero;
    std::string& linea = t.salida;
    linea.reserve(size_t(t.hasta - t.desde) * 400);
    for (qsizetype i = t.desde; i < t.hasta; ++i) {
        const QString& strRuta = ficheros[i];
        objFichero.fCargar(strRuta);
        if (!objFichero.bolDatos() || !objFichero.bolLegible()) {
            t.errores += "lumetra-cli fechas: no se puede leer ";
            t.errores += QFile::encodeName(strRuta).toStdString();
            t.errores += '\n';
        }
        linea += "{\"path\":";
        fAnadirTexto(linea, strRuta.toUtf8());
        fAnadirBool(linea, "datos", objFichero.bolDatos());
        fAnadirCampo(linea, "fichero", objFichero, clsFile::Fecha::File);
        fAnadirCampo(linea, "exif_modificacion", objFichero, clsFile::Fecha::ExifModificacion);
        fAnadirCampo(linea, "exif_original", objFichero, clsFile::Fecha::ExifOriginal);
        fAnadirCampo(linea, "exif", objFichero, clsFile::Fecha::Exif);
        fAnadirCampo(linea, "nombre1", objFichero, clsFile::Fecha::Nombre1);
        fAnadirCampo(linea, "nombre2", objFichero, clsFile::Fecha::Nombre2);
        fAnadirBool(linea, "coincide_exif", objFichero.bolCoincideExif());
        fAnadirBool(linea, "coincide_nombre", objFichero.bolCoincideNombre());
        fAnadirBool(linea, "correcta", objFichero.bolFechaCorrecta());
        linea += "}\n";
    }
}

// The CPUs this process may run on (taskset and cgroups narrow them).
qsizetype fCpusPermitidas()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&cpus));
}

} // namespace

int fCliFechas(const QStringList& args)
{
    QStringList ficheros;
    bool bolOpciones = true;
    for (const QString& a : args) {
        if (bolOpciones && a == QLatin1String("--")) {
            bolOpciones = false;
            continue;
        }
        if (bolOpciones && a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            fUso();
            return kExitCouldNotRun;
        }
        ficheros << a;
    }
    if (ficheros.isEmpty()) {
        fUso();
        return kExitCouldNotRun;
    }

    // Files are analysed in rounds of at most kRonda (so that the output of a long list is not held
    // in memory), each round in contiguous runs on as many threads as this process may use. Every run
    // fills its own buffers, which are written in argument order: the output is the one a single
    // thread gives. A thread gets at least kPorHilo files, or starting it would cost more than it saves.
    constexpr qsizetype kPorHilo = 32;
    constexpr qsizetype kRonda = 8192;
    const qsizetype intCpus = fCpusPermitidas();
    int intEstado = kExitOk;
    std::vector<cTramo> tramos;
    std::vector<std::thread> hilos;
    for (qsizetype desde = 0; desde < ficheros.size(); desde += kRonda) {
        const qsizetype n = std::min(kRonda, ficheros.size() - desde);
        const qsizetype intHilos = std::clamp<qsizetype>(n / kPorHilo, 1, intCpus);
        tramos.resize(size_t(intHilos));
        for (qsizetype k = 0; k < intHilos; ++k) {
            cTramo& t = tramos[size_t(k)];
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
