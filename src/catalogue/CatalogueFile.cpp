#include "CatalogueFile.h"

#include "Platform.h"
#include "CatalogueModel.h"
#include "ErrorText.h"
#include "FolderWalk.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

namespace {

// Calls f for every non-blank line. Lines end at LF, with a CR before it dropped; a file with no
// LF at all has CR line ends. (A lone CR cannot sit inside a path line: the scan leaves out names
// holding one.) memchr does the scanning: reading is one pass over some tens of megabytes.
template<typename F> void fRecorrerLineas(QByteArrayView datos, F&& f)
{
    if (datos.isEmpty())
        return;
    const char* p = datos.data();
    const char* const fin = p + datos.size();
    const char chrFin = std::memchr(p, '\n', size_t(datos.size())) ? '\n' : '\r';
    while (p < fin) {
        const char* q = static_cast<const char*>(std::memchr(p, chrFin, size_t(fin - p)));
        if (!q)
            q = fin;
        const char* e = q;
        if (e > p && e[-1] == '\r')
            --e;
        if (e > p)
            f(QByteArrayView(p, e - p));
        p = q + 1;
    }
}

// Valid UTF-8, with a quick pass for the common all-ASCII path.
bool fUtf8(QByteArrayView s)
{
    const char* p = s.data();
    const char* const fin = p + s.size();
    for (; p + 8 <= fin; p += 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ULL)
            return s.isValidUtf8();
    }
    for (; p < fin; ++p)
        if (static_cast<unsigned char>(*p) & 0x80)
            return s.isValidUtf8();
    return true;
}

// The extensions of a set text: the pieces between consecutive "/". A key "/EXT/" occurs in the
// set text exactly when EXT (which holds no "/") is one of them, so the plain substring test is
// answered without searching the text for every record.
class Conjunto {
public:
    explicit Conjunto(const QByteArray& texto)
    {
        qsizetype i = texto.indexOf('/');
        while (i >= 0) {
            const qsizetype j = texto.indexOf('/', i + 1);
            if (j < 0)
                break;
            m_piezas.push_back(texto.mid(i + 1, j - i - 1));
            i = j;
        }
    }

    // The path's extension key ("/" + upper-cased extension + "/") is in the set.
    bool fContiene(QByteArrayView ruta) const
    {
        const char* const ini = ruta.data();
        const char* p = ini + ruta.size();
        while (p > ini && p[-1] != '.' && p[-1] != '/')
            --p;
        const bool bolPunto = p > ini && p[-1] == '.';
        const size_t largo = bolPunto ? size_t(ini + ruta.size() - p) : 0;
        for (const QByteArray& pieza : m_piezas) {
            if (size_t(pieza.size()) != largo)
                continue;
            size_t k = 0;
            for (; k < largo; ++k) {
                const char c = p[k];
                if (((c >= 'a' && c <= 'z') ? char(c - 32) : c) != pieza[qsizetype(k)])
                    break;
            }
            if (k == largo)
                return true;
        }
        return false;
    }

private:
    std::vector<QByteArray> m_piezas;
};

// "/X_" in the upper-cased path: any folder on it, or the file name, begins with X_.
bool fTieneX(QByteArrayView ruta)
{
    const char* p = ruta.data();
    const char* const fin = p + ruta.size();
    while (p + 2 < fin) {
        const char* b = static_cast<const char*>(std::memchr(p, '/', size_t(fin - p - 2)));
        if (!b)
            return false;
        if ((b[1] == 'X' || b[1] == 'x') && b[2] == '_')
            return true;
        p = b + 1;
    }
    return false;
}

constexpr qsizetype kMaxRuta = 4096; // PATH_MAX: no longer path names a file

} // namespace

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

qint64 fLeerRegistros(QByteArrayView pDatos, QStringView pstrExtensiones,
    const std::function<void(const CatalogueRecord&)>& fRegistro)
{
    const Conjunto conjunto(pstrExtensiones.toUtf8());
    int intLinea = 0; // 0 path, 1 date, 2 size
    qint64 lngGuardados = 0;
    bool bolRetenido = false;
    QByteArrayView ruta, fecha;
    fRecorrerLineas(pDatos, [&](QByteArrayView linea) {
        const int intEsta = intLinea;
        intLinea = intLinea == 2 ? 0 : intLinea + 1;
        switch (intEsta) {
        case 0:
            ruta = linea;
            bolRetenido = conjunto.fContiene(linea);
            break;
        case 1:
            fecha = linea;
            break;
        case 2: {
            if (!bolRetenido || fTieneX(ruta) || ruta.size() > kMaxRuta || !fUtf8(ruta))
                break;
            const qint64 lngTamano = fConvertirTamano(linea);
            if (lngTamano < 0)
                break;
            fRegistro(CatalogueRecord {ruta, fecha, lngTamano});
            ++lngGuardados;
            break;
        }
        }
    });
    return lngGuardados;
}

QByteArray fReescribirDatos(
    QByteArrayView pDatos, const std::vector<PathChange>& pArchivos, const QDateTime& pdatNueva)
{
    QHash<QByteArray, QByteArray> cambios;
    for (const PathChange& c : pArchivos) {
        const QByteArray antes = QFile::encodeName(c.strFilePath);
        if (!cambios.contains(antes))
            cambios.insert(antes, QFile::encodeName(c.strFilePathNew));
    }
    const QByteArray fecha = pdatNueva.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toLatin1();
    QByteArray salida;
    salida.reserve(pDatos.size() + 64 * qsizetype(pArchivos.size()));
    int intLinea = 0;
    bool bolCambiado = false;
    fRecorrerLineas(pDatos, [&](QByteArrayView linea) {
        const int intEsta = intLinea;
        intLinea = intLinea == 2 ? 0 : intLinea + 1;
        switch (intEsta) {
        case 0: {
            const auto it = cambios.constFind(linea.toByteArray());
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

qint64 fCargarDatos(
    const QString& pstrArchivo, QStringView pstrExtensiones, CatalogueModel& lista, qint64* plngBytes)
{
    if (plngBytes)
        *plngBytes = 0;
    QFile f(pstrArchivo);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Mapped rather than copied: the file is read once, front to back.
    QByteArray copia;
    QByteArrayView datos;
    if (const qint64 lngTam = f.size(); lngTam > 0) {
        if (uchar* p = f.map(0, lngTam))
            datos = QByteArrayView(reinterpret_cast<const char*>(p), lngTam);
    }
    if (datos.isNull()) {
        copia = f.readAll();
        datos = copia;
    }
    qint64 lngBytes = 0;
    // About 70 bytes a record: room for the rows without regrowing.
    lista.fIniciarCarga(datos.size() / 70 + 16);
    const qint64 n = fLeerRegistros(datos, pstrExtensiones, [&](const CatalogueRecord& r) {
        lista.fAnadir(r.ruta, r.fecha, r.lngTamano);
        lngBytes += r.lngTamano;
    });
    lista.fTerminarCarga();
    if (plngBytes)
        *plngBytes = lngBytes;
    return n;
}

CatalogueFile::CatalogueFile(Platform& platform, const QString& pstrRuta, bool pbolEscritura)
    : m_platform(platform)
    , m_strRuta(pstrRuta)
    , m_bolEscritura(pbolEscritura)
{
}

void CatalogueFile::fLeerDatos(bool pbolReconstruir, const QString& pstrExtensiones, CatalogueModel& lista,
    const FuncionEscaneo& fEscanear)
{
    m_dblTotalKB = 0;
    const QString strArchivo = this->strArchivo();
    bool bolConstruir = pbolReconstruir;
    if (!bolConstruir && !QFileInfo::exists(strArchivo)) {
        m_platform.fMsgBox(QString::fromUtf8(kMsgCrearDatos), MsgIcon::Information, MsgButtons::Ok);
        bolConstruir = true;
    }
    if (bolConstruir) {
        if (m_bolEscritura) {
            m_bolAvisoIncidencias = false;
            QFile f(strArchivo);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.close();
            if (fEscanear)
                fEscanear(m_strRuta, strArchivo);
        } else {
            m_platform.fMsgBox(QString::fromUtf8(kMsgSinPermiso), MsgIcon::Exclamation, MsgButtons::Ok);
        }
    }

    qint64 lngBytes = 0;
    fCargarDatos(strArchivo, pstrExtensiones, lista, &lngBytes);
    m_dblTotalKB = std::floor(double(lngBytes) / 1024.0);
}

void CatalogueFile::fAvisoIncidencias()
{
    if (!m_bolAvisoIncidencias)
        m_platform.fMsgBox(QString::fromUtf8(kMsgIncidencias), MsgIcon::Exclamation, MsgButtons::Ok);
    m_bolAvisoIncidencias = true;
}

namespace {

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
    if (!f.open(QIODevice::ReadOnly))
        return EACCES;
    const QByteArray datos = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return EIO;
    const int fd = ::open(destino.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    if (!fEscribirTodo(fd, datos) || ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(destino.constData());
        return e;
    }
    ::close(fd);
    return 0;
}

} // namespace

bool CatalogueFile::fActualizarDatos(
    const std::vector<PathChange>& pArchivos, const QDateTime& pdatNueva, QString* pstrError)
{
    auto fFallo = [&](int e) {
        if (pstrError)
            *pstrError = fTextoError(e);
        return false;
    };
    if (!m_bolEscritura)
        return fFallo(EACCES);
    const QByteArray actual = QFile::encodeName(strArchivo());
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
    const QByteArray base
        = actual + '.' + m_platform.fAhora().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    QByteArray copia;
    int e = 0;
    for (int i = 0; i < 1000; ++i) {
        copia = i == 0 ? base : base + '.' + QByteArray::number(i);
        if (::link(actual.constData(), copia.constData()) == 0) {
            e = 0;
            break;
        }
        e = errno;
        if (e == EEXIST)
            continue;
        e = fCopiar(actual, copia);
        if (e != EEXIST)
            break;
    }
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
    const int fdDir = ::open(QFile::encodeName(m_strRuta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDir >= 0) {
        ::fsync(fdDir);
        ::close(fdDir);
    }
    m_strUltimaCopia = QFile::decodeName(copia);
    return true;
}

} // namespace lumetra
