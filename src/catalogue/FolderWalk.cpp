#include "FolderWalk.h"

#include "AtomicFile.h"
#include "CrashPoint.h"
#include "FileIo.h"

#include <QByteArrayView>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lumetra {

namespace {

// Local time of a file date. A time-zone lookup per file is the main cost of the date line, so
// the UTC offset is cached per UTC hour; an hour in which the offset changes is not cached.
class LocalTimeCache {
public:
    // Writes "yyyy/MM/dd HH:mm:ss" (19 characters).
    void fFormatear(time_t t, char* out)
    {
        const time_t hora = t >= 0 ? t / 3600 : (t - 3599) / 3600;
        Entrada& e = m_entradas[static_cast<size_t>(hora) & (kEntradas - 1)];
        long offset;
        if (e.bolValida && e.hora == hora) {
            offset = e.offset;
        } else {
            struct tm a, b;
            const time_t inicio = hora * 3600;
            const time_t fin = inicio + 3599;
            if (localtime_r(&inicio, &a) && localtime_r(&fin, &b) && a.tm_gmtoff == b.tm_gmtoff) {
                e = {hora, a.tm_gmtoff, true};
                offset = a.tm_gmtoff;
            } else {
                struct tm c;
                if (!localtime_r(&t, &c)) {
                    std::memcpy(out, "0000/00/00 00:00:00", 19);
                    return;
                }
                fEscribir(out, c.tm_year + 1900, c.tm_mon + 1, c.tm_mday, c.tm_hour, c.tm_min, c.tm_sec);
                return;
            }
        }
        const long long local = static_cast<long long>(t) + offset;
        long long dias = local >= 0 ? local / 86400 : (local - 86399) / 86400;
        const long long seg = local - dias * 86400;
        // Civil date from days since 1970-01-01 (proleptic Gregorian).
        dias += 719468;
        const long long era = (dias >= 0 ? dias : dias - 146096) / 146097;
        const long long doe = dias - era * 146097;
        const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const long long mp = (5 * doy + 2) / 153;
        const int dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
        const int mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
        const int anno = static_cast<int>(yoe + era * 400 + (mes <= 2 ? 1 : 0));
        fEscribir(out, anno, mes, dia, static_cast<int>(seg / 3600), static_cast<int>(seg / 60 % 60),
            static_cast<int>(seg % 60));
    }

private:
    static void fDos(char* p, int v)
    {
        p[0] = char('0' + v / 10 % 10);
        p[1] = char('0' + v % 10);
    }
    static void fEscribir(char* p, int anno, int mes, int dia, int h, int m, int s)
    {
        if (anno < 0 || anno > 9999)
            anno = 0;
        p[0] = char('0' + anno / 1000);
        p[1] = char('0' + anno / 100 % 10);
        fDos(p + 2, anno % 100);
        p[4] = '/';
        fDos(p + 5, mes);
        p[7] = '/';
        fDos(p + 8, dia);
        p[10] = ' ';
        fDos(p + 11, h);
        p[13] = ':';
        fDos(p + 14, m);
        p[16] = ':';
        fDos(p + 17, s);
    }
    struct Entrada {
        time_t hora;
        long offset;
        bool bolValida;
    };
    static constexpr size_t kEntradas = 4096;
    std::vector<Entrada> m_entradas = std::vector<Entrada>(kEntradas, Entrada {0, 0, false});
};

bool fEsPuntoOPuntos(const char* n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// A name the three-line catalogue can hold: no line break, valid UTF-8.
bool fNombreRepresentable(QByteArrayView nombre)
{
    bool bolAscii = true;
    for (char c : nombre) {
        if (c == '\n' || c == '\r')
            return false;
        if (static_cast<unsigned char>(c) >= 0x80)
            bolAscii = false;
    }
    return bolAscii || nombre.isValidUtf8();
}

class Walk {
public:
    Walk(const WalkParams& p, const WalkObserver& d, int fd, QList<QVariant>* col)
        : m_p(p)
        , m_d(d)
        , m_fd(fd)
        , m_col(col)
    {
        // The filter is compared with the upper-cased extension as it stands.
        m_filtro = p.pstrFiltro.toUtf8();
        if (!p.pstrOmitir.isEmpty()) {
            const std::string omitir = QFile::encodeName(p.pstrOmitir).toStdString();
            struct stat st;
            if (::stat(fileio::folderOf(omitir).c_str(), &st) == 0) {
                m_omitirCarpeta = {st.st_dev, st.st_ino};
                m_omitirNombre = omitir.substr(omitir.rfind('/') + 1);
                m_bolOmitir = true;
            }
        }
        if (m_fd >= 0)
            m_salida.reserve(kTamBuffer + 8192);
    }

    bool fCarpeta(std::string& ruta)
    {
        if (m_bolAbortado)
            return false;
        // The folder is shown before it is read, so a message about it follows its name.
        if (m_d.fCarpeta)
            m_d.fCarpeta(QFile::decodeName(QByteArray::fromRawData(ruta.data(), qsizetype(ruta.size()))));
        DIR* dir = ::opendir(ruta.c_str());
        if (!dir)
            return fFallo(lastError("opendir", ruta));
        struct stat stCarpeta;
        bool bolCarpetaOmitir = false;
        if (::fstat(::dirfd(dir), &stCarpeta) == 0) {
            bolCarpetaOmitir = m_bolOmitir && m_omitirCarpeta.first == stCarpeta.st_dev
                && m_omitirCarpeta.second == stCarpeta.st_ino;
            for (const auto& [dev, ino] : m_pila) {
                if (dev == stCarpeta.st_dev && ino == stCarpeta.st_ino) {
                    ::closedir(dir); // reached again through a link: a loop, not a new folder
                    return true;
                }
            }
        }
        m_pila.emplace_back(stCarpeta.st_dev, stCarpeta.st_ino);

        const size_t intBase = ruta.size();
        if (ruta.empty() || ruta.back() != '/')
            ruta.push_back('/');
        const size_t intHijo = ruta.size();
        std::vector<std::string> subcarpetas;
        const int fdDir = ::dirfd(dir);
        const bool bolStat = m_p.pbolArchivos && (m_p.pbolFecha || m_p.pbolTamanno);
        bool bolOk = true;
        for (;;) {
            errno = 0;
            const dirent* e = ::readdir(dir);
            if (!e) {
                if (errno != 0)
                    bolOk = fFallo(lastError("readdir", ruta));
                break;
            }
            const char* nombre = e->d_name;
            if (fEsPuntoOPuntos(nombre))
                continue;
            const size_t intLargo = std::strlen(nombre);
            if (bolCarpetaOmitir && m_omitirNombre == nombre)
                continue;
            if (!fNombreRepresentable(QByteArrayView(nombre, qsizetype(intLargo)))) {
                if (m_d.fOmitido) {
                    ruta.resize(intHijo);
                    ruta.append(nombre, intLargo);
                    m_d.fOmitido(QByteArray(ruta.data(), qsizetype(ruta.size())));
                }
                continue;
            }
            unsigned char tipo = e->d_type;
            struct stat st;
            bool bolConStat = false;
            if (tipo != DT_DIR && tipo != DT_REG) {
                // Links are followed, as the file system object of the original desktop would
                // report their targets; a dangling one is listed as itself.
                if (::fstatat(fdDir, nombre, &st, 0) != 0) {
                    if ((errno != ENOENT && errno != ELOOP)
                        || ::fstatat(fdDir, nombre, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                        if (!fFalloEntrada(ruta, intHijo, nombre, intLargo))
                            bolOk = false;
                        continue;
                    }
                }
                bolConStat = true;
                tipo = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            }
            if (tipo == DT_DIR) {
                if (m_p.pbolSubCarpetas)
                    subcarpetas.emplace_back(nombre, intLargo);
                continue;
            }
            if (!m_p.pbolArchivos || !fFiltro(nombre, intLargo))
                continue;
            if (bolStat && !bolConStat && ::fstatat(fdDir, nombre, &st, 0) != 0) {
                if (!fFalloEntrada(ruta, intHijo, nombre, intLargo))
                    bolOk = false;
                continue;
            }
            ruta.resize(intHijo);
            ruta.append(nombre, intLargo);
            fArchivo(m_p.pbolRutaCompleta ? std::string_view(ruta) : std::string_view(nombre, intLargo), st);
            if (m_bolAbortado) {
                bolOk = false;
                break;
            }
        }
        ::closedir(dir);
        if (bolOk && !m_p.pbolArchivos) {
            ruta.resize(intBase);
            if (m_p.pbolRutaCompleta) {
                fTexto(ruta);
            } else {
                std::string_view v(ruta);
                while (v.size() > 1 && v.back() == '/')
                    v.remove_suffix(1);
                const size_t intBarra = v.rfind('/');
                fTexto(intBarra == std::string_view::npos ? v : v.substr(intBarra + 1));
            }
        }
        // A folder whose listing broke off keeps the parts it did list; its subfolders are walked.
        for (const std::string& sub : subcarpetas) {
            if (m_bolAbortado)
                break;
            ruta.resize(intHijo);
            ruta.append(sub);
            if (!fCarpeta(ruta))
                m_bolFallos = true;
        }
        ruta.resize(intBase);
        m_pila.pop_back();
        return bolOk && !m_bolAbortado;
    }

    bool fTerminar()
    {
        fVaciar();
        return !m_bolAbortado;
    }

    bool bolFallos() const { return m_bolFallos; }
    const Status& salida() const { return m_salidaEstado; }
    void fNombrarSalida(std::string ruta) { m_rutaSalida = std::move(ruta); }

private:
    static constexpr size_t kTamBuffer = 1 << 20;

    bool fFallo(const SysError& error)
    {
        m_bolFallos = true;
        if (m_p.pbolMensajes && m_d.fError)
            m_d.fError(error);
        return false;
    }

    // One entry that cannot be examined: gone since the listing (a download, an import running)
    // is no error; anything else is reported, and only that entry is skipped.
    bool fFalloEntrada(std::string& ruta, size_t intHijo, const char* nombre, size_t intLargo)
    {
        if (errno == ENOENT)
            return true;
        const int e = errno;
        ruta.resize(intHijo);
        ruta.append(nombre, intLargo);
        errno = e;
        return fFallo(lastError("stat", ruta));
    }

    // Plain substring test of the upper-cased extension in the filter ("JP" is inside "JPG").
    bool fFiltro(const char* nombre, size_t intLargo) const
    {
        if (m_filtro.isEmpty())
            return true;
        const char* punto = static_cast<const char*>(::memrchr(nombre, '.', intLargo));
        QByteArray ext
            = punto ? QByteArray(punto + 1, qsizetype(nombre + intLargo - punto - 1)) : QByteArray();
        for (char& c : ext)
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
        return m_filtro.contains(ext);
    }

    void fArchivo(std::string_view ruta, const struct stat& st)
    {
        fTexto(ruta);
        if (m_p.pbolFecha) {
            char fecha[19];
            m_horas.fFormatear(st.st_mtim.tv_sec, fecha);
            fTexto(std::string_view(fecha, sizeof fecha));
        }
        if (m_p.pbolTamanno)
            fNumero(static_cast<qint64>(st.st_size));
    }

    void fTexto(std::string_view s)
    {
        if (m_col)
            m_col->append(QString::fromUtf8(s.data(), qsizetype(s.size())));
        if (m_fd >= 0) {
            m_salida.append(s);
            m_salida.append("\r\n", 2);
            if (m_salida.size() >= kTamBuffer)
                fVaciar();
        }
    }

    // Numbers print with a blank in the sign position and one after the digits.
    void fNumero(qint64 n)
    {
        if (m_col)
            m_col->append(QVariant::fromValue(n));
        if (m_fd >= 0) {
            char b[32];
            char* p = b + sizeof b;
            *--p = '\n';
            *--p = '\r';
            *--p = ' ';
            const bool bolNegativo = n < 0;
            quint64 u = bolNegativo ? 0 - quint64(n) : quint64(n);
            do {
                *--p = char('0' + u % 10);
                u /= 10;
            } while (u);
            *--p = bolNegativo ? '-' : ' ';
            m_salida.append(p, size_t(b + sizeof b - p));
            if (m_salida.size() >= kTamBuffer)
                fVaciar();
        }
    }

    void fVaciar()
    {
        if (!m_bolAbortado && !m_salida.empty()) {
            crashPoint("walk-write");
            Status r = fileio::writeAll(m_fd, m_salida, m_rutaSalida);
            if (!r) {
                // A catalogue that cannot be written completely: say so once and stop the walk.
                if (m_p.pbolMensajes && m_d.fError)
                    m_d.fError(r.error());
                m_salidaEstado = std::move(r);
                m_bolAbortado = true;
            }
        }
        m_salida.clear();
    }

    const WalkParams& m_p;
    const WalkObserver& m_d;
    int m_fd;
    QList<QVariant>* m_col;
    QByteArray m_filtro;
    std::string m_salida;
    LocalTimeCache m_horas;
    std::vector<std::pair<dev_t, ino_t>> m_pila;
    bool m_bolAbortado = false;
    bool m_bolFallos = false;
    Status m_salidaEstado;
    std::string m_rutaSalida;
    bool m_bolOmitir = false;
    std::pair<dev_t, ino_t> m_omitirCarpeta {};
    std::string m_omitirNombre;
};

} // namespace

QString fRutaEscapada(const QByteArray& pRuta)
{
    QString t;
    const char* p = pRuta.constData();
    const char* const fin = p + pRuta.size();
    while (p < fin) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\r' || c == '\n' || c == '\\') {
            t += c == '\r' ? QLatin1String("\\r") : c == '\n' ? QLatin1String("\\n") : QLatin1String("\\\\");
            ++p;
            continue;
        }
        // The longest valid UTF-8 sequence starting here (one to four bytes), else one raw byte.
        qsizetype n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (n > 0 && fin - p >= n && QByteArrayView(p, n).isValidUtf8() && c >= 0x20 && c != 0x7F) {
            t += QString::fromUtf8(p, n);
            p += n;
            continue;
        }
        t += QString::asprintf("\\x%02X", unsigned(c));
        ++p;
    }
    return t;
}

std::string fPrefijoTemporal(const QString& pstrFile)
{
    const std::string ruta = QFile::encodeName(pstrFile).toStdString();
    return "." + ruta.substr(ruta.rfind('/') + 1) + ".tmp";
}

WalkResult fRecorrer(const QString& pstrCarpeta, const WalkParams& p, const WalkObserver& d, int fdSalida,
    QList<QVariant>* pcolDatos)
{
    Walk b(p, d, fdSalida, pcolDatos);
    b.fNombrarSalida(QFile::encodeName(p.pstrFile).toStdString());
    std::string ruta = QFile::encodeName(pstrCarpeta).toStdString();
    const bool bolOk = b.fCarpeta(ruta);
    (void)b.fTerminar();
    WalkResult r;
    r.salida = b.salida();
    r.bolCompleto = bolOk && !b.bolFallos();
    return r;
}

bool fBuscar(const QString& pstrCarpeta, const WalkParams& p, const WalkObserver& d, int fdSalida,
    QList<QVariant>* pcolDatos)
{
    return bool(fRecorrer(pstrCarpeta, p, d, fdSalida, pcolDatos));
}

WalkResult fEjecutarBusqueda(const WalkParams& p, const WalkObserver& d, QList<QVariant>* pcolDatos)
{
    if (p.pstrFile.isEmpty())
        return fRecorrer(p.pstrRuta, p, d, -1, pcolDatos);
    auto fFallo = [&](const SysError& e) {
        if (p.pbolMensajes && d.fError)
            d.fError(e);
        WalkResult r;
        r.salida = e;
        return r;
    };
    // A root that is not there leaves the old output as it was.
    const std::string raiz = QFile::encodeName(p.pstrRuta).toStdString();
    struct stat st;
    if (::stat(raiz.c_str(), &st) != 0)
        return fFallo(lastError("stat", raiz));
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return fFallo(lastError("opendir", raiz));
    }
    const std::string destino = QFile::encodeName(p.pstrFile).toStdString();
    // What killed builds left behind (never a file a live build holds locked) is neither kept nor
    // listed.
    AtomicFile::removeStale(fileio::folderOf(destino), fPrefijoTemporal(p.pstrFile));
    Result<AtomicFile> archivo = AtomicFile::create(destino, fPrefijoTemporal(p.pstrFile));
    if (!archivo)
        return fFallo(archivo.error());
    WalkParams q = p;
    q.pstrOmitir = QFile::decodeName(QByteArray::fromStdString(archivo->tempPath()));
    WalkResult r = fRecorrer(p.pstrRuta, q, d, archivo->fd(), pcolDatos);
    if (!r.salida)
        return r; // the temporary file goes with archivo
    if (Status c = archivo->commit(); !c) {
        if (p.pbolMensajes && d.fError)
            d.fError(c.error());
        r.salida = std::move(c);
    }
    return r;
}

} // namespace lumetra
