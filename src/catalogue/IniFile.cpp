// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/IniFile.h"

#include "base/FileIo.h"
#include "catalogue/RootFiles.h"

#include <QFile>
#include <cerrno>
#include <system_error>
#include <vector>

namespace lumetra {

namespace {

// One physical line of the file: its text without the line end, and the line end as found.
struct Linea {
    QByteArrayView texto;
    QByteArrayView fin;
};

std::vector<Linea> fPartirLineas(QByteArrayView datos)
{
    std::vector<Linea> lineas;
    qsizetype i = 0;
    const qsizetype n = datos.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && datos[j] != '\n' && datos[j] != '\r')
            ++j;
        qsizetype k = j;
        if (k < n && datos[k] == '\r')
            ++k;
        if (k < n && datos[k] == '\n')
            ++k;
        lineas.push_back({datos.sliced(i, j - i), datos.sliced(j, k - j)});
        i = k;
    }
    return lineas;
}

QByteArrayView fRecortar(QByteArrayView s)
{
    return s.trimmed();
}

bool fIgualesSinCaso(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && (a.isEmpty() || qstrnicmp(a.data(), b.data(), a.size()) == 0);
}

// The section name of a "[name]" line, or a null view when the line is not a section header.
QByteArrayView fSeccionDe(QByteArrayView linea)
{
    const QByteArrayView t = fRecortar(linea);
    if (!t.startsWith('['))
        return {};
    const qsizetype intCierre = t.indexOf(']');
    const QByteArrayView nombre = intCierre < 0 ? t.sliced(1) : t.sliced(1, intCierre - 1);
    return nombre.isNull() ? QByteArrayView("", 0) : fRecortar(nombre);
}

// For a "key=value" line: the key and the value, both trimmed. False for anything else.
bool fClaveDe(QByteArrayView linea, QByteArrayView& clave, QByteArrayView& valor)
{
    const QByteArrayView t = fRecortar(linea);
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('['))
        return false;
    const qsizetype intIgual = t.indexOf('=');
    if (intIgual < 0)
        return false;
    clave = fRecortar(t.first(intIgual));
    valor = fRecortar(t.sliced(intIgual + 1));
    return true;
}

// Index of the section's header line and one past its last line; -1 when absent. The first
// section of that name counts, as the profile functions do.
std::pair<qsizetype, qsizetype> fBuscarSeccion(const std::vector<Linea>& lineas, QByteArrayView seccion)
{
    for (qsizetype i = 0; i < qsizetype(lineas.size()); ++i) {
        const QByteArrayView s = fSeccionDe(lineas[i].texto);
        if (!s.isNull() && fIgualesSinCaso(s, seccion)) {
            qsizetype j = i + 1;
            while (j < qsizetype(lineas.size()) && fSeccionDe(lineas[j].texto).isNull())
                ++j;
            return {i, j};
        }
    }
    return {-1, -1};
}

// A UTF-8 byte-order mark that some editors put first: not part of the first line's text, but kept
// in place when the file is rewritten.
constexpr QByteArrayView kBom("\xEF\xBB\xBF", 3);

QByteArrayView fSinBom(QByteArrayView datos)
{
    return datos.startsWith(kBom) ? datos.sliced(kBom.size()) : datos;
}

} // namespace

QByteArray IniFile::fValorIni(
    const QByteArray& pContenido, const QByteArray& pSeccion, const QByteArray& pClave)
{
    const auto lineas = fPartirLineas(fSinBom(pContenido));
    const auto [inicio, fin] = fBuscarSeccion(lineas, pSeccion);
    if (inicio < 0)
        return {};
    for (qsizetype i = inicio + 1; i < fin; ++i) {
        QByteArrayView clave, valor;
        if (fClaveDe(lineas[i].texto, clave, valor) && fIgualesSinCaso(clave, pClave)) {
            // The profile functions drop one pair of matching quotes around a value.
            if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'')
                && valor.back() == valor.front())
                valor = valor.sliced(1, valor.size() - 2);
            return valor.toByteArray();
        }
    }
    return {};
}

QByteArray IniFile::fConValorIni(const QByteArray& pContenido, const QByteArray& pSeccion,
    const QByteArray& pClave, const QByteArray& pValor)
{
    // A line break in a value would start a line of its own: the value ends before it.
    QByteArray valor = pValor;
    for (qsizetype i = 0; i < valor.size(); ++i) {
        if (valor[i] == '\r' || valor[i] == '\n') {
            valor.truncate(i);
            break;
        }
    }
    const QByteArray nueva = pClave + '=' + valor;

    const QByteArrayView cuerpo = fSinBom(pContenido);
    const auto lineas = fPartirLineas(cuerpo);
    const auto [inicio, fin] = fBuscarSeccion(lineas, pSeccion);
    QByteArray salida;
    salida.reserve(pContenido.size() + nueva.size() + pSeccion.size() + 8);
    if (cuerpo.size() != pContenido.size())
        salida += kBom;
    if (inicio < 0) {
        salida = pContenido;
        if (!salida.isEmpty() && !salida.endsWith('\n') && !salida.endsWith('\r'))
            salida += "\r\n";
        salida += '[' + pSeccion + "]\r\n" + nueva + "\r\n";
        return salida;
    }
    qsizetype intClave = -1;
    qsizetype intUltima = inicio; // last non-blank line of the section: new keys go after it
    for (qsizetype i = inicio + 1; i < fin; ++i) {
        QByteArrayView clave, v;
        if (intClave < 0 && fClaveDe(lineas[i].texto, clave, v) && fIgualesSinCaso(clave, pClave))
            intClave = i;
        if (!fRecortar(lineas[i].texto).isEmpty())
            intUltima = i;
    }
    for (qsizetype i = 0; i < qsizetype(lineas.size()); ++i) {
        if (i == intClave) {
            salida += nueva;
            salida += lineas[i].fin.isEmpty() ? QByteArrayView("\r\n") : lineas[i].fin;
            continue;
        }
        salida += lineas[i].texto;
        if (intClave < 0 && i == intUltima) {
            salida += lineas[i].fin.isEmpty() ? QByteArrayView("\r\n") : lineas[i].fin;
            salida += nueva + "\r\n";
            continue;
        }
        salida += lineas[i].fin;
    }
    return salida;
}

IniFile::IniFile(const QString& pstrRuta, bool pbolEscritura)
    : m_strArchivo(pstrRuta + QLatin1String("Lumetra.ini"))
    , m_bolEscritura(pbolEscritura)
{
}

IniFile::IniFile(const RootFiles& pArchivos)
    : m_strArchivo(pArchivos.settings())
    , m_bolEscritura(pArchivos.filesWritable)
{
}

IniFile::~IniFile()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void IniFile::fEscribirSelecLuego(const QString& pstrRuta)
{
    if (!m_bolEscritura)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_pending = pstrRuta;
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] {
                    std::unique_lock lock(m_mutex);
                    for (;;) {
                        m_changed.wait(lock, [this] { return m_pending || m_quit; });
                        // The last value asked for is written before the end.
                        if (!m_pending)
                            return;
                        const QString strRuta = std::move(*m_pending);
                        m_pending.reset();
                        m_writing = true;
                        lock.unlock();
                        // A failed write leaves the file as it was; nobody is told, as with every SELEC.
                        (void)writeNow(
                            QString::fromLatin1(kSeccionGeneral), QStringLiteral("SELEC"), strRuta);
                        lock.lock();
                        m_writing = false;
                        m_changed.notify_all();
                    }
                });
            } catch (const std::system_error&) {
                // No thread to be had: written now.
                m_pending.reset();
                (void)writeNow(QString::fromLatin1(kSeccionGeneral), QStringLiteral("SELEC"), pstrRuta);
                return;
            }
        }
    }
    m_changed.notify_all();
}

void IniFile::waitForPendingWrite()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pending && !m_writing; });
}

Result<QByteArray> IniFile::contents() const
{
    // A file that is not there yet reads as empty; anything else that keeps it from being read
    // (a FIFO, a folder, no permission) is an error, so that it is never replaced unread.
    Result<std::string> r = fileio::readFile(QFile::encodeName(m_strArchivo).toStdString());
    if (!r) {
        if (r.error().errnum == ENOENT)
            return QByteArray();
        return r.error();
    }
    return QByteArray::fromStdString(*r);
}

QString IniFile::fLeerIni(const QString& pstrSeccion, const QString& pstrClave, const QString& pstrDefecto)
{
    if (!m_bolEscritura)
        return pstrDefecto;
    waitForPendingWrite();
    const Result<QByteArray> contenido = contents();
    const QString strValor = contenido
        ? QString::fromUtf8(fValorIni(*contenido, pstrSeccion.toUtf8(), pstrClave.toUtf8()))
        : QString();
    if (strValor.isEmpty() && !pstrDefecto.trimmed().isEmpty()) {
        (void)fEscribirIni(pstrSeccion, pstrClave, pstrDefecto);
        return pstrDefecto;
    }
    return strValor;
}

Status IniFile::fEscribirIni(const QString& pstrSeccion, const QString& pstrClave, const QString& pstrValor)
{
    if (!m_bolEscritura)
        return {};
    waitForPendingWrite();
    return writeNow(pstrSeccion, pstrClave, pstrValor);
}

Status IniFile::writeNow(const QString& pstrSeccion, const QString& pstrClave, const QString& pstrValor)
{
    const Result<QByteArray> contenido = contents();
    if (!contenido)
        return contenido.error();
    const QByteArray nuevo
        = fConValorIni(*contenido, pstrSeccion.toUtf8(), pstrClave.toUtf8(), pstrValor.toUtf8());
    // Rows become current many times a minute: a value that is already there costs no write.
    if (nuevo == *contenido && QFile::exists(m_strArchivo))
        return {};
    return fileio::replaceAtomically(QFile::encodeName(m_strArchivo).toStdString(),
        std::string_view(nuevo.constData(), size_t(nuevo.size())));
}

int IniFile::readNumber(const char* pszClave, int intDefecto, int intMin, int intMax)
{
    const QString strValor = fLeerIni(
        QString::fromLatin1(kSeccionGeneral), QString::fromLatin1(pszClave), QString::number(intDefecto));
    bool bolOk = false;
    const int intValor = strValor.trimmed().toInt(&bolOk);
    if (!bolOk || intValor < intMin || intValor > intMax)
        return intDefecto;
    return intValor;
}

int IniFile::fLeerAncho(int intDefecto)
{
    return readNumber("ANCHO", intDefecto, 0, 32767);
}
int IniFile::fLeerTamMini()
{
    return readNumber("TAM_MINI", 2, 0, 2);
}
int IniFile::fLeerFotoVideo()
{
    return readNumber("FOTOVIDEO", 2, 0, 2);
}
QString IniFile::fLeerSelec()
{
    return fLeerIni(QString::fromLatin1(kSeccionGeneral), QStringLiteral("SELEC"), {});
}

bool IniFile::fLeerFormatos()
{
    return fLeerIni(QString::fromLatin1(kSeccionGeneral), QStringLiteral("FORMATOS"), {}).trimmed()
        == QLatin1String("1");
}
bool IniFile::fLeerAvisoFormatos()
{
    return fLeerIni(QString::fromLatin1(kSeccionGeneral), QStringLiteral("AVISO_FORMATOS"), {}).trimmed()
        == QLatin1String("1");
}
bool IniFile::fFormatosDeRaiz(const QString& pstrRuta)
{
    QString strRuta = pstrRuta;
    if (!strRuta.endsWith(QLatin1Char('/')))
        strRuta += QLatin1Char('/');
    // A root that cannot be written keeps its settings in the user's cache.
    const Result<QByteArray> contenido = IniFile(rootFiles(strRuta, RootUse::Read)).contents();
    return contenido && fValorIni(*contenido, kSeccionGeneral, "FORMATOS").trimmed() == "1";
}

Status IniFile::fEscribirAncho(int intValor)
{
    return fEscribirIni(
        QString::fromLatin1(kSeccionGeneral), QStringLiteral("ANCHO"), QString::number(intValor));
}
Status IniFile::fEscribirTamMini(int intValor)
{
    return fEscribirIni(
        QString::fromLatin1(kSeccionGeneral), QStringLiteral("TAM_MINI"), QString::number(intValor));
}
Status IniFile::fEscribirFotoVideo(int intValor)
{
    return fEscribirIni(
        QString::fromLatin1(kSeccionGeneral), QStringLiteral("FOTOVIDEO"), QString::number(intValor));
}
Status IniFile::fEscribirSelec(const QString& pstrRuta)
{
    return fEscribirIni(QString::fromLatin1(kSeccionGeneral), QStringLiteral("SELEC"), pstrRuta);
}
Status IniFile::fEscribirFormatos(bool bolIncluir)
{
    return fEscribirIni(QString::fromLatin1(kSeccionGeneral), QStringLiteral("FORMATOS"),
        bolIncluir ? QStringLiteral("1") : QStringLiteral("0"));
}
Status IniFile::fEscribirAvisoFormatos()
{
    return fEscribirIni(
        QString::fromLatin1(kSeccionGeneral), QStringLiteral("AVISO_FORMATOS"), QStringLiteral("1"));
}

} // namespace lumetra
