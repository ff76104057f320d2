// lumetra-cli fechas FICHERO...: the date analysis of each file, one JSON object a line.
#include "cli.h"

#include "clsFile.h"

#include <QFile>
#include <cstdio>
#include <string>

namespace {

// "dd/MM/yyyy HH:mm:ss", or "" for the empty date.
void fAnadirFecha(std::string& out, const clsFile::Reloj& r)
{
    static const clsFile::Reloj vacia {QDate(1899, 12, 30), QTime(0, 0)};
    out += '"';
    if (!r.bolVacia() && !(r.date == vacia.date && r.time == vacia.time)) {
        const QDate& dia = r.date;
        const QTime& hora = r.time;
        char buf[32];
        const int n = std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", dia.day(), dia.month(),
            dia.year(), hora.hour(), hora.minute(), hora.second());
        out.append(buf, n > 0 ? size_t(n) : 0);
    }
    out += '"';
}

void fAnadirTexto(std::string& out, const QByteArray& utf8)
{
    out += '"';
    for (const char ch : utf8) {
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
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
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
            return 2;
        }
        ficheros << a;
    }
    if (ficheros.isEmpty()) {
        fUso();
        return 2;
    }

    int intEstado = 0;
    clsFile objFichero;
    std::string linea;
    for (const QString& strRuta : ficheros) {
        objFichero.fCargar(strRuta);
        if (!objFichero.bolDatos() || !objFichero.bolLegible()) {
            std::fprintf(stderr, "lumetra-cli fechas: no se puede leer %s\n", QFile::encodeName(strRuta).constData());
            intEstado = 1;
        }
        linea.clear();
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
        std::fwrite(linea.data(), 1, linea.size(), stdout);
    }
    std::fflush(stdout);
    return intEstado;
}
