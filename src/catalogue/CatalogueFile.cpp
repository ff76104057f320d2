// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/CatalogueFile.h"

#include "base/AtomicFile.h"
#include "base/FileIo.h"
#include "base/UniqueFd.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/EarlyCatalogueRead.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/LocalTime.h"
#include "catalogue/RootFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace lumetra {

namespace {

// The line end of a catalogue: LF, or CR for a file that holds no LF at all. (A lone CR cannot sit
// inside a path line: the scan leaves out names holding one.)
char fFinDeLinea(QByteArrayView datos)
{
    return std::memchr(datos.data(), '\n', size_t(datos.size())) ? '\n' : '\r';
}

// Calls f for every non-blank line, each ending at chrFin with a CR before it dropped. Without
// bolFinal, a last line with no end yet is left for the next piece; f returns whether the bytes up
// to the end of that line may be let go (no record is pending). Returns how many bytes may be let go.
// memchr does the scanning: reading is one pass over some tens of megabytes.
template<typename F> qsizetype fRecorrerLineas(QByteArrayView datos, char chrFin, bool bolFinal, F&& f)
{
    const char* const inicio = datos.data();
    const char* p = inicio;
    const char* const fin = p + datos.size();
    qsizetype lngSuelto = 0;
    while (p < fin) {
        const char* q = static_cast<const char*>(std::memchr(p, chrFin, size_t(fin - p)));
        if (!q) {
            if (!bolFinal)
                break;
            q = fin;
        }
        const char* e = q;
        if (e > p && e[-1] == '\r')
            --e;
        // A blank line lets nothing go: a record may be pending across it.
        const bool bolLibre = e > p && f(QByteArrayView(p, e - p));
        p = q + 1;
        if (bolLibre)
            lngSuelto = std::min<qsizetype>(p - inicio, datos.size());
    }
    return lngSuelto;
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
class ExtensionSet {
public:
    explicit ExtensionSet(const QByteArray& texto)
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

// "/X_" in the upper-cased path: any folder on it, or the file name, begins with X_. Found from its
// underscores, which a path holds far fewer of than slashes.
bool fTieneX(QByteArrayView ruta)
{
    const char* const ini = ruta.data();
    const char* p = ini + 2;
    const char* const fin = ini + ruta.size();
    while (p < fin) {
        const char* u = static_cast<const char*>(std::memchr(p, '_', size_t(fin - p)));
        if (!u)
            return false;
        if ((u[-1] == 'X' || u[-1] == 'x') && u[-2] == '/')
            return true;
        p = u + 1;
    }
    return false;
}

constexpr qsizetype kMaxRuta = 4096; // PATH_MAX: no longer path names a file

// The record reader over pieces of a file: a record split between two pieces is read whole once
// the second piece is there, because the caller keeps the bytes it has not let go of.
class RecordParser {
public:
    RecordParser(QStringView pstrExtensiones, const std::function<void(const CatalogueRecord&)>& fRegistro)
        : m_conjunto(pstrExtensiones.toUtf8())
        , m_fRegistro(fRegistro)
    {
    }

    // Parses a piece; returns how many of its bytes are done with.
    qsizetype fPieza(QByteArrayView datos, char chrFin, bool bolFinal)
    {
        // A pending record's lines are read again with the next piece: start it afresh.
        m_intLinea = 0;
        return fRecorrerLineas(
            datos, chrFin, bolFinal, [this](QByteArrayView linea) { return fLinea(linea); });
    }
    qint64 lngGuardados() const { return m_lngGuardados; }

private:
    bool fLinea(QByteArrayView linea)
    {
        const int intEsta = m_intLinea;
        m_intLinea = m_intLinea == 2 ? 0 : m_intLinea + 1;
        switch (intEsta) {
        case 0:
            m_ruta = linea;
            m_bolRetenido = m_conjunto.fContiene(linea);
            return false;
        case 1:
            m_fecha = linea;
            return false;
        default:
            if (!m_bolRetenido || fTieneX(m_ruta) || m_ruta.size() > kMaxRuta || !fUtf8(m_ruta))
                return true;
            const std::optional<qint64> lngTamano = fConvertirTamano(linea);
            if (!lngTamano)
                return true;
            m_fRegistro(CatalogueRecord {m_ruta, m_fecha, *lngTamano});
            ++m_lngGuardados;
            return true;
        }
    }

    const ExtensionSet m_conjunto;
    const std::function<void(const CatalogueRecord&)> m_fRegistro;
    int m_intLinea = 0;
    bool m_bolRetenido = false;
    QByteArrayView m_ruta, m_fecha;
    qint64 m_lngGuardados = 0;
};

} // namespace

std::optional<qint64> fConvertirTamano(QByteArrayView pTexto)
{
    const QByteArrayView t = pTexto.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    qint64 v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

qint64 fLeerRegistros(QByteArrayView pDatos, QStringView pstrExtensiones,
    const std::function<void(const CatalogueRecord&)>& fRegistro)
{
    if (pDatos.isEmpty())
        return 0;
    RecordParser lector(pstrExtensiones, fRegistro);
    (void)lector.fPieza(pDatos, fFinDeLinea(pDatos), true);
    return lector.lngGuardados();
}

namespace {

struct Cambio {
    QByteArray ruta;
    QByteArray fecha;
};

// The date line of a reading, as the walk writes it; an invalid date gives an empty line.
QByteArray fTextoFecha(const QDateTime& d)
{
    if (!d.isValid())
        return {};
    const QDate dia = d.date();
    const QTime hora = d.time();
    return formatCatalogue({dia.year(), dia.month(), dia.day(), hora.hour(), hora.minute(), hora.second()})
        .toLatin1();
}

// The records to change, keyed by their old path line (the first change of a path wins). A bit
// filter over each path's length and last bytes answers "not changed" for almost every record of
// a large catalogue without hashing its path.
class CambiosDeRuta {
public:
    CambiosDeRuta(const std::vector<PathChange>& pArchivos, const QDateTime& pdatNueva)
        : m_filtro(kBits / 64, 0)
    {
        const QByteArray fecha = fTextoFecha(pdatNueva);
        for (const PathChange& c : pArchivos) {
            const QByteArray antes = QFile::encodeName(c.strFilePath);
            if (m_cambios.contains(antes))
                continue;
            m_cambios.insert(antes,
                {QFile::encodeName(c.strFilePathNew),
                    c.datFecha.isValid() ? fTextoFecha(c.datFecha) : fecha});
            const quint32 h = fHuella(antes);
            m_filtro[h / 64] |= quint64(1) << (h % 64);
        }
    }

    const Cambio* fBuscar(QByteArrayView ruta) const
    {
        if (m_cambios.isEmpty())
            return nullptr;
        const quint32 h = fHuella(ruta);
        if (!(m_filtro[h / 64] & (quint64(1) << (h % 64))))
            return nullptr;
        // A key over the line's own bytes: no copy of the path.
        const auto it = m_cambios.constFind(QByteArray::fromRawData(ruta.data(), ruta.size()));
        return it == m_cambios.constEnd() ? nullptr : &*it;
    }

private:
    static constexpr quint32 kBits = 1u << 16;

    // The paths of one catalogue share their beginnings; their ends (a counter, a time) differ.
    static quint32 fHuella(QByteArrayView ruta)
    {
        quint64 v = 0;
        const size_t n = std::min<size_t>(size_t(ruta.size()), sizeof v);
        std::memcpy(&v, ruta.data() + ruta.size() - qsizetype(n), n);
        v ^= quint64(ruta.size()) * 0x9E3779B97F4A7C15ULL;
        v *= 0xFF51AFD7ED558CCDULL;
        return quint32(v >> 48);
    }

    std::vector<quint64> m_filtro;
    QHash<QByteArray, Cambio> m_cambios;
};

// The rewrite of a catalogue's lines, piece after piece: every line comes out ending in CR LF,
// blank lines are dropped, and a changed record gets its new path and date. Lines that come out as
// they went in are copied in runs, not one by one.
class Reescritura {
public:
    explicit Reescritura(const CambiosDeRuta& cambios)
        : m_cambios(cambios)
    {
    }

    // Appends the rewrite of the complete lines of datos to salida; returns how many bytes of datos
    // are done with (a last line with no end yet waits for the next piece, unless bolFinal).
    qsizetype fPieza(QByteArrayView datos, char chrFin, bool bolFinal, std::string& salida)
    {
        const char* run = datos.data();
        const char* finRun = run;
        const auto fVaciar = [&] {
            salida.append(run, size_t(finRun - run));
            run = finRun;
        };
        const qsizetype lngHecho = fRecorrerLineas(datos, chrFin, bolFinal, [&](QByteArrayView linea) {
            const int intEsta = m_intLinea;
            m_intLinea = m_intLinea == 2 ? 0 : m_intLinea + 1;
            if (intEsta == 0)
                m_cambio = m_cambios.fBuscar(linea);
            const char* const fin = linea.data() + linea.size();
            const bool bolCambia = m_cambio && intEsta < 2;
            // Ended by CR LF where the last one ended: the run goes on over it.
            const bool bolTalCual = chrFin == '\n' && fin + 1 < datos.data() + datos.size() && fin[0] == '\r';
            if (!bolCambia && bolTalCual && linea.data() == finRun) {
                finRun = fin + 2;
                return true;
            }
            fVaciar();
            if (bolCambia)
                salida += intEsta == 0 ? m_cambio->ruta : m_cambio->fecha;
            else
                salida.append(linea.data(), size_t(linea.size()));
            salida += "\r\n";
            run = finRun = std::min(fin + (bolTalCual ? 2 : 1), datos.data() + datos.size());
            return true;
        });
        fVaciar();
        return lngHecho;
    }

private:
    const CambiosDeRuta& m_cambios;
    int m_intLinea = 0;
    const Cambio* m_cambio = nullptr;
};

} // namespace

QByteArray fReescribirDatos(
    QByteArrayView pDatos, const std::vector<PathChange>& pArchivos, const QDateTime& pdatNueva)
{
    if (pDatos.isEmpty())
        return {};
    const CambiosDeRuta cambios(pArchivos, pdatNueva);
    Reescritura reescritura(cambios);
    std::string salida;
    salida.reserve(size_t(pDatos.size()) + 64 * pArchivos.size());
    (void)reescritura.fPieza(pDatos, fFinDeLinea(pDatos), true, salida);
    return QByteArray(salida.data(), qsizetype(salida.size()));
}

namespace {

size_t g_lngPiezaLectura = size_t(1) << 20; // detail::fTamanoPiezaLectura

// Reads fd piece by piece, each piece into the buffer fObtener hands out, and calls fPieza(datos,
// chrFin, bolFinal, buffer) on it once the file's line end is known. fPieza returns how many bytes of
// the piece are done with, or a failure that ends the read. The bytes not done with (a line or a
// record cut by the piece's end) are carried to the start of the next buffer, to be seen whole with
// the next piece.
template<typename Obtener, typename Pieza>
Status fLeerPorPiezas(
    int fd, const std::string& strRuta, std::vector<std::string>& buffers, Obtener&& fObtener, Pieza&& fPieza)
{
    size_t intActual = fObtener();
    size_t lngLleno = 0;
    char chrFin = 0;
    for (;;) {
        std::string& buffer = buffers[intActual];
        if (lngLleno == buffer.size())
            buffer.resize(buffer.size() * 2); // a line longer than the buffer: only in a broken file
        const ssize_t n = ::read(fd, buffer.data() + lngLleno, buffer.size() - lngLleno);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return lastError("read", strRuta);
        lngLleno += size_t(n);
        const bool bolFinal = n == 0;
        const QByteArrayView datos(buffer.data(), qsizetype(lngLleno));
        if (!chrFin) {
            // The line end is known once an LF is seen, or at the end of a file that holds none.
            if (std::memchr(datos.data(), '\n', size_t(datos.size())))
                chrFin = '\n';
            else if (bolFinal)
                chrFin = '\r';
            else
                continue;
        }
        const Result<size_t> lngHecho = fPieza(datos, chrFin, bolFinal, intActual);
        if (!lngHecho)
            return lngHecho.error();
        if (bolFinal)
            return {};
        const size_t intSiguiente = fObtener();
        std::string& siguiente = buffers[intSiguiente];
        const size_t lngResto = lngLleno - *lngHecho;
        if (siguiente.size() < lngResto + g_lngPiezaLectura / 2)
            siguiente.resize(std::max(lngResto * 2, g_lngPiezaLectura));
        std::memmove(siguiente.data(), buffers[intActual].data() + *lngHecho, lngResto);
        lngLleno = lngResto;
        intActual = intSiguiente;
    }
}

// The buffers of a data file's read, each with the records parsed from it: the records' views point
// into their buffer, which is handed out again only once its records are done with.
struct Piezas {
    std::vector<std::string> buffers;
    std::vector<std::vector<CatalogueRecord>> registros; // one list a buffer

    explicit Piezas(size_t n)
        : buffers(n, std::string(g_lngPiezaLectura, '\0'))
        , registros(n)
    {
    }
};

// Reads a data file in pieces, parsing each into the record list of its buffer and handing it over
// with fEntregar(buffer), in file order.
template<typename Obtener, typename Entregar>
Status fLeerPiezas(int fd, const std::string& strRuta, QStringView pstrExtensiones, Piezas& piezas,
    Obtener&& fObtener, Entregar&& fEntregar)
{
    std::vector<CatalogueRecord>* destino = nullptr;
    RecordParser lector(pstrExtensiones, [&destino](const CatalogueRecord& r) { destino->push_back(r); });
    return fLeerPorPiezas(fd, strRuta, piezas.buffers, fObtener,
        [&](QByteArrayView datos, char chrFin, bool bolFinal, size_t intBuffer) -> Result<size_t> {
            destino = &piezas.registros[intBuffer];
            destino->clear();
            const size_t lngHecho = size_t(lector.fPieza(datos, chrFin, bolFinal));
            fEntregar(intBuffer);
            return lngHecho;
        });
}

// The pieces read and parsed on a thread of their own while this one fills the list: on a large
// catalogue each half takes about as long as the other.
class LecturaEnParalelo {
public:
    static constexpr size_t kBuffers = 3;

    size_t fObtener()
    {
        std::unique_lock<std::mutex> l(m_mutex);
        m_cambio.wait(l, [this] { return !m_libres.empty(); });
        const size_t i = m_libres.back();
        m_libres.pop_back();
        return i;
    }
    void fEntregar(size_t intBuffer)
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_listos.push_back(intBuffer);
        }
        m_cambio.notify_all();
    }
    void fTerminar(Status s)
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_estado = std::move(s);
            m_bolTerminado = true;
        }
        m_cambio.notify_all();
    }
    // Calls f for every record in file order, until the reader ends; returns the reader's outcome.
    template<typename F> Status fConsumir(const Piezas& piezas, F&& f)
    {
        for (;;) {
            size_t intBuffer = 0;
            {
                std::unique_lock<std::mutex> l(m_mutex);
                m_cambio.wait(l, [this] { return !m_listos.empty() || m_bolTerminado; });
                if (m_listos.empty())
                    return m_estado;
                intBuffer = m_listos.front();
                m_listos.pop_front();
            }
            for (const CatalogueRecord& r : piezas.registros[intBuffer])
                f(r);
            {
                std::lock_guard<std::mutex> l(m_mutex);
                m_libres.push_back(intBuffer);
            }
            m_cambio.notify_all();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cambio;
    std::vector<size_t> m_libres {0, 1, 2};
    std::deque<size_t> m_listos;
    bool m_bolTerminado = false;
    Status m_estado;
};

} // namespace

void detail::fTamanoPiezaLectura(size_t lngBytes)
{
    g_lngPiezaLectura = std::max<size_t>(lngBytes, 1);
}

Result<qint64> fCargarDatos(const QString& pstrArchivo, QStringView pstrExtensiones, CatalogueModel& lista,
    qint64* plngBytes, const std::function<bool(const CatalogueRecord&)>& fGuardar)
{
    if (plngBytes)
        *plngBytes = 0;
    // Read, not mapped: another process may truncate or replace the file meanwhile, and a mapping
    // would then fault. Read in pieces through a few small buffers: a whole-file buffer of tens of
    // megabytes costs more in page faults than the parse itself.
    const std::string strRuta = QFile::encodeName(pstrArchivo).toStdString();
    struct stat st;
    Result<UniqueFd> fd = fileio::openRegular(strRuta, fileio::Links::Follow, 0, &st);
    if (!fd)
        return fd.error();
    const qint64 lngTamanoArchivo = qint64(st.st_size);
    qint64 lngBytes = 0;
    qint64 lngFilas = 0;
    // About 70 bytes a record: room for the rows without regrowing.
    lista.beginLoad(lngTamanoArchivo / 70 + 16);
    const auto fAnadir = [&](const CatalogueRecord& r) {
        if (fGuardar && !fGuardar(r))
            return;
        lista.appendRow(r.ruta, r.fecha, r.lngTamano);
        lngBytes += r.lngTamano;
        ++lngFilas;
    };
    Status estado;
    // A small file is read on this thread alone: a thread would cost more than it saves.
    bool bolHecho = false;
    if (lngTamanoArchivo > qint64(4 * g_lngPiezaLectura)) {
        Piezas piezas(LecturaEnParalelo::kBuffers);
        LecturaEnParalelo paralelo;
        try {
            std::thread lector([&] {
                paralelo.fTerminar(fLeerPiezas(
                    fd->get(), strRuta, pstrExtensiones, piezas, [&] { return paralelo.fObtener(); },
                    [&](size_t i) { paralelo.fEntregar(i); }));
            });
            estado = paralelo.fConsumir(piezas, fAnadir);
            lector.join();
            bolHecho = true;
        } catch (const std::system_error&) {
            // No thread to be had: read on this one.
        }
    }
    if (!bolHecho) {
        Piezas piezas(1);
        estado = fLeerPiezas(
            fd->get(), strRuta, pstrExtensiones, piezas, [] { return size_t(0); },
            [&](size_t i) {
                for (const CatalogueRecord& r : piezas.registros[i])
                    fAnadir(r);
            });
    }
    lista.endLoad();
    if (!estado)
        return estado.error();
    if (plngBytes)
        *plngBytes = lngBytes;
    return lngFilas;
}

CatalogueFile::CatalogueFile(const QString& pstrRuta, bool pbolEscritura, const QString& pstrCarpeta)
    : m_strRuta(pstrRuta)
    , m_strCarpeta(pstrCarpeta.isEmpty() ? pstrRuta : pstrCarpeta)
    , m_bolEscritura(pbolEscritura)
{
}

CatalogueFile::CatalogueFile(const RootFiles& pArchivos)
    : CatalogueFile(pArchivos.root, pArchivos.filesWritable, pArchivos.folder)
{
}

CatalogueLoadPlan CatalogueFile::fPlanLectura(bool pbolReconstruir) const
{
    CatalogueLoadPlan plan;
    plan.bolConstruir = pbolReconstruir;
    struct stat st;
    if (!plan.bolConstruir && ::lstat(QFile::encodeName(strArchivo()).constData(), &st) != 0
        && errno == ENOENT) {
        plan.bolAvisoCrear = true;
        plan.bolConstruir = true;
    }
    if (plan.bolConstruir && !m_bolEscritura) {
        plan.bolConstruir = false;
        plan.bolSinPermiso = true;
    }
    return plan;
}

Result<qint64> CatalogueFile::fLeerDatos(const CatalogueLoadPlan& pPlan, const QString& pstrExtensiones,
    CatalogueModel& lista, const FuncionEscaneo& fEscanear, EarlyCatalogueRead* pAdelantada)
{
    m_dblTotalKB = 0;
    const QString strArchivo = this->strArchivo();
    if (m_bolEscritura)
        AtomicFile::removeStale(QFile::encodeName(m_strCarpeta).toStdString(), fPrefijoTemporal(strArchivo));
    if (pPlan.bolConstruir) {
        m_bolAvisoIncidencias = false;
        if (fEscanear)
            fEscanear(m_strRuta, strArchivo);
    }
    qint64 lngBytes = 0;
    std::optional<qint64> adelantadas;
    if (pAdelantada && !pPlan.bolConstruir)
        adelantadas = pAdelantada->take(strArchivo, pstrExtensiones, lista, &lngBytes);
    Result<qint64> r = adelantadas ? Result<qint64>(*adelantadas)
                                   : fCargarDatos(strArchivo, pstrExtensiones, lista, &lngBytes);
    if (!r && r.error().errnum == ENOENT)
        return qint64(0); // nothing was built (no permission, or the build failed and said so)
    m_dblTotalKB = std::floor(double(lngBytes) / 1024.0);
    return r;
}

bool CatalogueFile::fAvisoIncidencias()
{
    const bool bolMostrar = !m_bolAvisoIncidencias;
    m_bolAvisoIncidencias = true;
    return bolMostrar;
}

namespace {

// A copy of the old catalogue under a name nobody holds yet (O_EXCL), for file systems without
// hard links; with the catalogue's own mode, as a second link to it would have.
Status fCopiar(const std::string& origen, const std::string& destino, mode_t modo)
{
    Result<std::string> datos = fileio::readFile(origen);
    if (!datos)
        return datos.error();
    const int fd = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, modo);
    if (fd < 0)
        return lastError("open", destino);
    UniqueFd guarda(fd);
    Status r = fileio::writeAll(fd, *datos, destino);
    if (r && ::fsync(fd) != 0)
        r = lastError("fsync", destino);
    if (r && ::close(guarda.release()) != 0)
        r = lastError("close", destino);
    if (!r)
        ::unlink(destino.c_str());
    return r;
}

} // namespace

Status CatalogueFile::fActualizarDatos(
    const std::vector<PathChange>& pArchivos, const QDateTime& pdatNueva, const QDateTime& pdatAhora)
{
    const std::string actual = QFile::encodeName(strArchivo()).toStdString();
    if (!m_bolEscritura)
        return SysError {EACCES, "open", actual};
    // Read in pieces through one buffer and written as it goes: the catalogue may be tens of
    // megabytes, and whole-file buffers for the old and the new content cost more in page faults
    // than the rewrite itself.
    struct stat st;
    Result<UniqueFd> fd = fileio::openRegular(actual, fileio::Links::Follow, 0, &st);
    if (!fd)
        return fd.error();

    // 1. The new catalogue, complete and on disk, beside the old one.
    Result<AtomicFile> temporal
        = AtomicFile::create(actual, fPrefijoTemporal(strArchivo()), st.st_mode & 0777);
    if (!temporal)
        return temporal.error();
    const CambiosDeRuta cambios(pArchivos, pdatNueva);
    Reescritura reescritura(cambios);
    std::vector<std::string> entrada(1, std::string(g_lngPiezaLectura, '\0'));
    std::string salida;
    salida.reserve(g_lngPiezaLectura + g_lngPiezaLectura / 4);
    const Status leido = fLeerPorPiezas(
        fd->get(), actual, entrada, [] { return size_t(0); },
        [&](QByteArrayView datos, char chrFin, bool bolFinal, size_t) -> Result<size_t> {
            const qsizetype lngHecho = reescritura.fPieza(datos, chrFin, bolFinal, salida);
            if (salida.size() >= g_lngPiezaLectura || bolFinal) {
                if (Status w = temporal->write(salida); !w)
                    return w.error();
                salida.clear();
            }
            return size_t(lngHecho);
        });
    if (!leido)
        return leido;
    fd->reset();

    // 2. The backup: a second name for the old file, so that "Lumetra.dat" never goes missing;
    // a copy where the file system has no hard links. A name already taken gets a suffix.
    const std::string base
        = actual + '.' + pdatAhora.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
    std::string copia;
    Status e;
    for (int i = 0; i < 1000; ++i) {
        copia = i == 0 ? base : base + '.' + std::to_string(i);
        if (::link(actual.c_str(), copia.c_str()) == 0) {
            e = {};
            break;
        }
        e = lastError("link", copia);
        if (e.error().errnum == EEXIST)
            continue;
        e = fCopiar(actual, copia, st.st_mode & 0777);
        if (e || e.error().errnum != EEXIST)
            break;
    }
    if (!e)
        return e;

    // 3. The new file into place, atomically.
    if (Status c = temporal->commit(); !c)
        return c;
    m_strUltimaCopia = QFile::decodeName(QByteArray::fromStdString(copia));
    return {};
}

} // namespace lumetra
