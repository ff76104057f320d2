// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: Lumetra.ini's reader and writer on arbitrary bytes. The first input bytes pick
// a key and a value (letters of a plain alphabet, as the program's own settings are), the rest is
// the file. Setting the key must read it back, leave another key's value as it was, and a second
// set of the same value must change nothing; the typed settings read from the file stay in range.
#include "catalogue/IniFile.h"

#include <QDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using lumetra::IniFile;

const QString& carpeta()
{
    static const QString dir = [] {
        std::string plantilla = QDir::tempPath().toStdString() + "/lumetra-fuzz-ini-XXXXXX";
        if (!::mkdtemp(plantilla.data()))
            std::abort();
        return QString::fromStdString(plantilla) + QLatin1Char('/');
    }();
    return dir;
}

// n bytes as a name of the alphabet: never blank at either end, never quoted.
QByteArray nombre(const uint8_t*& p, const uint8_t* fin, size_t n, bool bolEspacios)
{
    static const char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_. ";
    QByteArray out;
    for (size_t i = 0; i < n && p < fin; ++i, ++p)
        out += kLetras[*p % (bolEspacios ? sizeof kLetras - 1 : sizeof kLetras - 3)];
    out = out.trimmed();
    return out.isEmpty() ? QByteArray("K") : out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* p = data;
    const uint8_t* fin = data + size;
    const QByteArray seccion
        = p < fin && (*p++ & 1) ? QByteArray(lumetra::kSeccionGeneral) : QByteArray("FOTOS");
    const QByteArray clave = nombre(p, fin, 1 + (p < fin ? *p++ % 6 : 0), false);
    const QByteArray valor = nombre(p, fin, p < fin ? *p++ % 12 : 0, true);
    const QByteArray contenido(reinterpret_cast<const char*>(p), qsizetype(fin - p));

    const QByteArray otra("OTRA_CLAVE");
    const QByteArray antes = IniFile::fValorIni(contenido, seccion, otra);
    const QByteArray nuevo = IniFile::fConValorIni(contenido, seccion, clave, valor);
    if (IniFile::fValorIni(nuevo, seccion, clave) != valor)
        std::abort();
    if (clave.compare(otra, Qt::CaseInsensitive) != 0 && IniFile::fValorIni(nuevo, seccion, otra) != antes)
        std::abort();
    if (IniFile::fConValorIni(nuevo, seccion, clave, valor) != nuevo)
        std::abort();

    // The file itself, through the typed settings.
    const QString ruta = carpeta() + QStringLiteral("Lumetra.ini");
    const std::string rutaBytes = ruta.toStdString();
    const int fd = ::open(rutaBytes.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, contenido.constData(), size_t(contenido.size())) != ssize_t(contenido.size())
        || ::close(fd) != 0)
        std::abort();
    IniFile ini(carpeta(), true);
    const int ancho = ini.fLeerAncho();
    const int mini = ini.fLeerTamMini();
    const int fotoVideo = ini.fLeerFotoVideo();
    if (ancho < 0 || ancho > 32767 || mini < 0 || mini > 2 || fotoVideo < 0 || fotoVideo > 2)
        std::abort();
    (void)ini.fLeerSelec();
    (void)ini.fLeerFormatos();
    // A write replaces the file durably, which is slow: one input in eight takes that path.
    if ((data[0] & 0x0E) == 0
        && (!ini.fEscribirSelec(QString::fromLatin1(valor))
            || ini.fLeerSelec() != QString::fromLatin1(valor)))
        std::abort();
    return 0;
}
