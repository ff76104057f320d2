/*
 * Reads and rewrites a text catalogue in which three successive non-blank lines make one record:
 * path, date, size. Loading, after an optional rebuild through a scan callback, filters the
 * records and feeds the rest to the photo list while adding up their sizes. Updating builds the
 * whole new text in memory, writes it to a temporary file beside the catalogue, gives the old
 * content a time-stamped second name and only then renames the new file into place. Both
 * directions split lines with the same helper, so they agree on which line belongs to which
 * record.
 */
#include "clsDatos.h"

#include "Platform.h"
#include "clsListaFotos.h"
#include "mdlBuscar.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

namespace {

// Calls f for every non-blank line; a line ends at CR LF, CR or LF.
template<typename F>
void fRecorrerLineas(QByteArrayView datos, F&& f)
{
    const char* p = datos.data();
    const char* const fin = p + datos.size();
    while (p < fin) {
        const char* q = p;
        while (q < fin && *q != '\n' && *q != '\r')
            ++q;
        if (q > p)
            f(QByteArrayView(p, q - p));
        // CR is tested before LF so that a CR LF pair is consumed as one line end.
        if (q < fin && *q == '\r')
            ++q;
        if (q < fin && *q == '\n')
            ++q;
        p = q;
    }
}

// The extension key of a path line ("/" + upper-cased extension + "/"), looked up in the set.
bool fClaveEnConjunto(QByteArrayView ruta, std::string_view conjunto)
{
    const std::string_view r(ruta.data(), size_t(ruta.size()));
    const size_t intBarra = r.rfind('/');
    // The dot is looked for in the name alone, so a dotted folder as in "/fotos.old/README" gives
    // no extension.
    const std::string_view nombre = intBarra == std::string_view::npos ? r : r.substr(intBarra + 1);
    const size_t intPunto = nombre.rfind('.');
    const std::string_view ext = intPunto == std::string_view::npos ? std::string_view() : nombre.substr(intPunto + 1);
    char clave[16];
    // Two of the 16 bytes go to the slashes, which leaves room for 14 characters of extension.
    if (ext.size() + 2 > sizeof clave)
        return false; // longer than any key of the sets
    // The slashes at both ends force a whole match: "a.jpg" gives "/JPG/", while "a.jp" gives
    // "/JP/", which is not found inside "/JPG/". Only the key is upper-cased, so the set must
    // already be in capitals.
    clave[0] = '/';
    for (size_t i = 0; i < ext.size(); ++i) {
        const char c = ext[i];
        clave[i + 1] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
    clave[ext.size() + 1] = '/';
    return conjunto.find(std::string_view(clave, ext.size() + 2)) != std::string_view::npos;
}

// "/X_" in the upper-cased path: any folder on it, or the file name, begins with X_.
bool fTieneX(QByteArrayView ruta)
{
    const qsizetype n = ruta.size();
    for (qsizetype i = 0; i + 2 < n; ++i) {
        // The slash must come right before the X: "/fotos/x_viejas/a.jpg" matches,
        // "/fotos/MAX_1.jpg" does not.
        if (ruta[i] == '/' && (ruta[i + 1] == 'X' || ruta[i + 1] == 'x') && ruta[i + 2] == '_')
            return true;
    }
    return false;
}

constexpr qsizetype kMaxRuta = 4096; // PATH_MAX: no longer path names a file

} // namespace

// Turns a size line into a number, or -1 when it is blank, signed, or holds anything but digits.
// The limit of 18 digits keeps the largest value, 999999999999999999, below the qint64 maximum, so
// the accumulation cannot overflow.
qint64 fConvertirTamano(QByteArrayView pTexto)
{
    const QByteArrayView t = pTexto.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return -1;
    qint64 v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Passes each accepted record to fRegistro in file order and returns how many were passed. The
// line number modulo 3 tells path, date and size apart; since blank lines are not counted, a
// record must have text on all three lines or those after it shift. An incomplete record at the
// end is not reported.
qint64 fLeerRegistros(QByteArrayView pDatos, QStringView pstrExtensiones,
                      const std::function<void(const RegistroDatos&)>& fRegistro)
{
    const QByteArray conjuntoBytes = pstrExtensiones.toUtf8();
    const std::string_view conjunto(conjuntoBytes.constData(), size_t(conjuntoBytes.size()));
    qint64 lngLinea = 0;
    qint64 lngGuardados = 0;
    bool bolRetenido = false;
    // Views into pDatos, not copies: the buffer must stay alive and unchanged while the records
    // are being handed out.
    QByteArrayView ruta, fecha;
    fRecorrerLineas(pDatos, [&](QByteArrayView linea) {
        switch (lngLinea++ % 3) {
        case 0:
            ruta = linea;
            bolRetenido = fClaveEnConjunto(linea, conjunto);
            break;
        case 1:
            fecha = linea;
            break;
        case 2: {
            // Rejecting here, on the third line, keeps the count in step: a dropped record has
            // still used up its three lines.
            if (!bolRetenido || fTieneX(ruta) || ruta.size() > kMaxRuta || !ruta.isValidUtf8())
                break;
            const qint64 lngTamano = fConvertirTamano(linea);
            if (lngTamano < 0)
                break;
            fRegistro(RegistroDatos{ruta, fecha, lngTamano});
            ++lngGuardados;
            break;
        }
        }
    });
    return lngGuardados;
}

// Returns the catalogue text with the listed paths replaced and their date lines set to pdatNueva;
// other records keep their text. Every line comes out ended by CR LF whatever ended it before, and
// blank lines disappear.
QByteArray fReescribirDatos(QByteArrayView pDatos, const std::vector<CambioRuta>& pArchivos, const QDateTime& pdatNueva)
{
    QHash<QByteArray, QByteArray> cambios;
    for (const CambioRuta& c : pArchivos) {
        const QByteArray antes = QFile::encodeName(c.strFilePath);
        // When a path is listed twice the first entry wins.
        if (!cambios.contains(antes))
            cambios.insert(antes, QFile::encodeName(c.strFilePathNew));
    }
    const QByteArray fecha = pdatNueva.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toLatin1();
    QByteArray salida;
    // Only a guess at the growth from longer paths; the array still grows if it falls short.
    salida.reserve(pDatos.size() + 64 * qsizetype(pArchivos.size()));
    qint64 lngLinea = 0;
    bool bolCambiado = false;
    fRecorrerLineas(pDatos, [&](QByteArrayView linea) {
        switch (lngLinea++ % 3) {
        case 0: {
            const auto it = cambios.constFind(linea.toByteArray());
            // Remembered for the date line that follows, so path and date change together.
            bolCambiado = it != cambios.constEnd();
            salida += bolCambiado ? QByteArrayView(it.value()) : linea;
            break;
        }
        case 1:
            salida += bolCambiado ? QByteArrayView(fecha) : linea;
            break;
        default:
            salida += linea;
            break;
        }
        salida += "\r\n";
    });
    return salida;
}

clsDatos::clsDatos(Platform& platform, const QString& pstrRuta, bool pbolEscritura)
    : m_platform(platform)
    , m_strRuta(pstrRuta)
    , m_bolEscritura(pbolEscritura)
{
}

// Fills the list from the catalogue file, rebuilding the file first when asked to or when it does
// not exist. Without write permission a rebuild only shows a message, and whatever catalogue
// exists is still loaded.
void clsDatos::fLeerDatos(bool pbolReconstruir, const QString& pstrExtensiones, clsListaFotos& lista,
                          const FuncionEscaneo& fEscanear)
{
    // Cleared first, so the total stays 0 when the file cannot be opened.
    m_dblTotalKB = 0;
    const QString strArchivo = this->strArchivo();
    bool bolConstruir = pbolReconstruir;
    if (!bolConstruir && !QFileInfo::exists(strArchivo)) {
        m_platform.fMsgBox(QString::fromUtf8(kMsgCrearDatos), MsgIcon::Information, MsgButtons::Ok);
        bolConstruir = true;
    }
    if (bolConstruir) {
        if (m_bolEscritura) {
            // A new build may raise the incidents message once more.
            m_bolAvisoIncidencias = false;
            QFile f(strArchivo);
            // Opening with Truncate empties the old catalogue, or creates a new one, before the
            // scan callback gets its path.
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.close();
            if (fEscanear)
                fEscanear(m_strRuta, strArchivo);
        } else {
            m_platform.fMsgBox(QString::fromUtf8(kMsgSinPermiso), MsgIcon::Exclamation, MsgButtons::Ok);
        }
    }

    QFile f(strArchivo);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray datos = f.readAll();
    f.close();
    double dblTotal = 0;
    // About 70 bytes a record: enough room for the rows without regrowing.
    lista.fIniciarCarga(datos.size() / 70 + 16);
    fLeerRegistros(datos, pstrExtensiones, [&](const RegistroDatos& r) {
        lista.fAnadir(r.ruta, r.fecha, r.lngTamano);
        dblTotal += double(r.lngTamano);
    });
    lista.fTerminarCarga();
    // Bytes are added up first and rounded down once: two files of 1000 bytes give 1 KB, not 0.
    m_dblTotalKB = std::floor(dblTotal / 1024.0);
}

// Shows the message on the first call only; later calls stay quiet until a rebuild in fLeerDatos
// clears the flag.
void clsDatos::fAvisoIncidencias()
{
    if (!m_bolAvisoIncidencias)
        m_platform.fMsgBox(QString::fromUtf8(kMsgIncidencias), MsgIcon::Exclamation, MsgButtons::Ok);
    m_bolAvisoIncidencias = true;
}

namespace {

// write() may take only part of the data or be interrupted by a signal, so it is repeated until
// nothing is left. On false, errno still holds the cause for the caller.
bool fEscribirTodo(int fd, QByteArrayView datos)
{
    const char* p = datos.data();
    qsizetype n = datos.size();
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

// A copy of the old catalogue under a name nobody holds yet (O_EXCL), for file systems without
// hard links.
int fCopiar(const QByteArray& origen, const QByteArray& destino)
{
    QFile f(QFile::decodeName(origen));
    // Returns 0 or an errno value; EEXIST from the open below tells the caller to try the next
    // name.
    if (!f.open(QIODevice::ReadOnly))
        return f.error() == QFileDevice::OpenError ? EACCES : EIO;
    const QByteArray datos = f.readAll();
    const int fd = ::open(destino.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    if (!fEscribirTodo(fd, datos) || ::fsync(fd) != 0) {
        // Saved before close() and unlink(), which may overwrite errno.
        const int e = errno;
        ::close(fd);
        ::unlink(destino.constData());
        return e;
    }
    ::close(fd);
    return 0;
}

} // namespace

bool clsDatos::fActualizarDatos(const std::vector<CambioRuta>& pArchivos, const QDateTime& pdatNueva,
                                QString* pstrError)
{
    auto fFallo = [&](int e) {
        if (pstrError)
            *pstrError = fTextoError(e);
        return false;
    };
    // Up to the final rename, each failure returns with the catalogue itself untouched.
    if (!m_bolEscritura)
        return fFallo(EACCES);
    const QByteArray actual = QFile::encodeName(strArchivo());
    // The old file's permission bits are needed later, because mkstemp creates its file readable
    // and writable by the owner only.
    struct stat st;
    if (::stat(actual.constData(), &st) != 0)
        return fFallo(errno);
    QByteArray viejo;
    {
        QFile f(strArchivo());
        if (!f.open(QIODevice::ReadOnly))
            return fFallo(EACCES);
        viejo = f.readAll();
    }
    const QByteArray nuevo = fReescribirDatos(viejo, pArchivos, pdatNueva);

    // 1. The new catalogue, complete and on disk, beside the old one.
    QByteArray temporal = actual + ".tmpXXXXXX";
    // mkstemp writes the chosen name into temporal itself. Being in the catalogue's own folder,
    // the file can later be renamed without crossing file systems.
    const int fd = ::mkstemp(temporal.data());
    if (fd < 0)
        return fFallo(errno);
    ::fchmod(fd, st.st_mode & 0777);
    if (!fEscribirTodo(fd, nuevo) || ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(temporal.constData());
        return fFallo(e);
    }
    ::close(fd);

    // 2. The backup: a second name for the old file, so that "Lumetra.dat" never goes missing;
    // a copy where the file system has no hard links. A name already taken gets a suffix.
    const QByteArray base = actual + '.' + m_platform.fAhora().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    QByteArray copia;
    int e = 0;
    // Tries the time stamp alone, then ".1" up to ".999". A second update within the same second
    // thus gets "Lumetra.dat.20240131120000.1", for instance.
    for (int i = 0; i < 1000; ++i) {
        copia = i == 0 ? base : base + '.' + QByteArray::number(i);
        if (::link(actual.constData(), copia.constData()) == 0) {
            e = 0;
            break;
        }
        e = errno;
        if (e == EEXIST)
            continue;
        // Any link error other than a taken name leads to a real copy, whose own EEXIST moves on
        // to the next suffix.
        e = fCopiar(actual, copia);
        if (e != EEXIST)
            break;
    }
    // Also reached with EEXIST when all 1000 names were taken. No backup means no replacement.
    if (e != 0) {
        ::unlink(temporal.constData());
        return fFallo(e);
    }

    // 3. The new file into place, atomically.
    if (::rename(temporal.constData(), actual.constData()) != 0) {
        const int er = errno;
        ::unlink(temporal.constData());
        return fFallo(er);
    }
    // Syncing the folder makes the new names durable. The rename has already happened, so a
    // failure here does not change the result.
    const int fdDir = ::open(QFile::encodeName(m_strRuta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDir >= 0) {
        ::fsync(fdDir);
        ::close(fdDir);
    }
    m_strUltimaCopia = QFile::decodeName(copia);
    return true;
}

} // namespace lumetra
