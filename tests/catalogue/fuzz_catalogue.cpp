// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: Lumetra.dat's reader on arbitrary bytes. The load from the file, read in pieces
// of a few bytes (the first input byte says how many, so records cross pieces and a file of a few
// hundred bytes is read on the second thread), must list exactly the records the whole-bytes reader
// keeps (path, date as its cell shows it, and size); the rewrite that changes nothing must read the same,
// one that corrects a path must change that path's records alone; and
// the records written back in the catalogue's own form must read the same again.
#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueModel.h"

#include <QByteArray>
#include <QDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using lumetra::CatalogueRecord;

struct Registro {
    QByteArray ruta, fecha;
    qint64 tamano;
    bool operator==(const Registro&) const = default;
};

const QString kExtensiones = QStringLiteral("/JPG/JPEG/MP4/MOV/AVI/");

std::vector<Registro> leer(QByteArrayView datos)
{
    std::vector<Registro> out;
    const qint64 n = lumetra::fLeerRegistros(datos, kExtensiones, [&](const CatalogueRecord& r) {
        out.push_back({r.ruta.toByteArray(), r.fecha.toByteArray(), r.lngTamano});
    });
    if (n != qint64(out.size()))
        std::abort();
    return out;
}

const std::string& carpeta()
{
    static const std::string dir = [] {
        std::string plantilla = QDir::tempPath().toStdString() + "/lumetra-fuzz-dat-XXXXXX";
        if (!::mkdtemp(plantilla.data()))
            std::abort();
        return plantilla;
    }();
    return dir;
}

bool escribir(const std::string& ruta, QByteArrayView datos)
{
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, datos.data(), size_t(datos.size())) == ssize_t(datos.size());
    return ::close(fd) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t pieza = 1 + data[0] % 48;
    const QByteArrayView datos(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const std::vector<Registro> registros = leer(datos);

    // The load, piece by piece, into the list.
    const std::string archivo = carpeta() + "/Lumetra.dat";
    if (!escribir(archivo, datos))
        std::abort();
    lumetra::detail::fTamanoPiezaLectura(pieza);
    lumetra::CatalogueModel lista;
    qint64 bytes = -1;
    const lumetra::Result<qint64> filas
        = lumetra::fCargarDatos(QString::fromStdString(archivo), kExtensiones, lista, &bytes);
    if (!filas || *filas != qint64(registros.size()) || lista.rowTotal() != *filas)
        std::abort();
    qint64 suma = 0;
    for (size_t i = 0; i < registros.size(); ++i) {
        const Registro& r = registros[i];
        suma += r.tamano;
        if (lista.fCelda(qint64(i) + 1, lumetra::Cell::Path) != QString::fromUtf8(r.ruta)
            || lista.fCelda(qint64(i) + 1, lumetra::Cell::Date) != QString::fromUtf8(r.fecha).trimmed()
            || lista.fileSize(qint64(i)) != r.tamano)
            std::abort();
    }
    if (bytes != suma)
        std::abort();

    // A rewrite that changes no record reads as the file did.
    if (leer(lumetra::fReescribirDatos(datos, {}, QDateTime())) != registros)
        std::abort();

    // A correction of the first record's path: every record of that path, and only those, comes out
    // with the new path and date. (A path holding a NUL names no file, so none is ever corrected.)
    if (!registros.empty() && registros.front().ruta.size() < 4000
        && !registros.front().ruta.contains('\0')) {
        const QByteArray ruta = registros.front().ruta;
        const QDateTime fecha(QDate(2024, 5, 1), QTime(10, 20, 30));
        std::vector<Registro> esperados = registros;
        for (Registro& r : esperados)
            if (r.ruta == ruta)
                r = {ruta + "x.jpg", "2024/05/01 10:20:30", r.tamano};
        const std::vector<lumetra::PathChange> cambio {
            {QString::fromUtf8(ruta), QString::fromUtf8(ruta + "x.jpg"), QDateTime()}};
        if (leer(lumetra::fReescribirDatos(datos, cambio, fecha)) != esperados)
            std::abort();
    }

    // The records in the catalogue's own form read as themselves.
    QByteArray escrito;
    for (const Registro& r : registros)
        escrito += r.ruta + "\r\n" + r.fecha + "\r\n " + QByteArray::number(r.tamano) + " \r\n";
    if (leer(escrito) != registros)
        std::abort();
    return 0;
}
