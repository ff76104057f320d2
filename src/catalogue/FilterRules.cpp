// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/FilterRules.h"

#include "base/LocalClock.h"

#include <QDateTime>
#include <QFile>
#include <QTime>
#include <algorithm>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

namespace {

// Turns the filter's typed texts into criteria and applies them to the list. validateFilter reads
// both date boxes through readDateBox and fills either time bounds or search terms; filterRows
// then keeps the rows whose text matches, has fConsultar look up their files, and rebuilds the
// rows that still pass. RecordTextTest answers the same question as fCoincideTexto on raw path
// bytes, so a change to the matching rule in one must be made in the other.
bool fSoloDigitos(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    // An empty text passes too, so callers check the length first.
    return true;
}

// dd/MM/yyyy, or d/M/yyyy as older texts may hold.
std::optional<QDate> fFechaMostrada(const QString& strTexto)
{
    const QStringList partes = strTexto.split(QLatin1Char('/'));
    if (partes.size() != 3 || partes[0].isEmpty() || partes[0].size() > 2 || partes[1].isEmpty()
        || partes[1].size() > 2 || partes[2].size() != 4)
        return std::nullopt;
    // toInt would take a sign, so without this check +1/02/2024 would read as a date.
    for (const QString& p : partes)
        if (!fSoloDigitos(p))
            return std::nullopt;
    const QDate d(partes[2].toInt(), partes[1].toInt(), partes[0].toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

qint64 fMedianoche(QDate d)
{
    // Midnight in local time, so the bounds follow the calendar of the machine's time zone.
    return QDateTime(d, QTime(0, 0)).toSecsSinceEpoch();
}

} // namespace

const char* refusalText(FilterRefusal refusal)
{
    switch (refusal) {
    case FilterRefusal::FormatoDDMMYY:
        return kMsgFormatoDDMMYY;
    case FilterRefusal::FechaNoValida:
        return kMsgFechaNoValida;
    case FilterRefusal::SinFiltro:
        return kMsgSinFiltro;
    case FilterRefusal::FechaFinalMenor:
        // Leaves the switch for the final return, which gives the function a result on every path.
        break;
    }
    return kMsgFechaFinalMenor;
}

Result<std::optional<QDate>, FilterRefusal> readDateBox(const QString& strTexto)
{
    if (strTexto.isEmpty())
        return std::optional<QDate>();
    if (strTexto.contains(QLatin1Char('/'))) {
        if (auto d = fFechaMostrada(strTexto))
            return d;
        // The length alone picks the message: 1/2/20 has six characters and is an invalid date,
        // while 31/02/2024 has ten and is reported as a wrong format.
        return strTexto.size() == 6 ? FilterRefusal::FechaNoValida : FilterRefusal::FormatoDDMMYY;
    }
    if (strTexto.size() != 6)
        return FilterRefusal::FormatoDDMMYY;
    // Typing lets digits only in; a pasted text may still hold anything else.
    if (!fSoloDigitos(strTexto))
        return FilterRefusal::FechaNoValida;
    // The century is settled before the date is checked: 290200 is 29 February 2000 and valid,
    // 290250 falls in 1950 and is refused.
    const int intYY = strTexto.mid(4, 2).toInt();
    const QDate d(
        intYY >= 50 ? 1900 + intYY : 2000 + intYY, strTexto.mid(2, 2).toInt(), strTexto.mid(0, 2).toInt());
    if (!d.isValid())
        return FilterRefusal::FechaNoValida;
    return std::optional<QDate>(d);
}

QString dateBoxEditText(const QString& strTexto)
{
    // Only the form with slashes is read here: 05/03/2024 gives 050324, and a text without slashes
    // gives an empty one.
    if (auto d = fFechaMostrada(strTexto))
        return d->toString(QStringLiteral("ddMMyy"));
    return {};
}

QString dateBoxShownText(QDate fecha)
{
    return fecha.toString(QStringLiteral("dd/MM/yyyy"));
}

QString trimSearchText(const QString& strTexto)
{
    QString s = strTexto.trimmed();
    // Just one comma goes: "a,," becomes "a,", which searchTerms splits into A and an empty term.
    // A blank left before the removed comma is trimmed there as well.
    if (s.endsWith(QLatin1Char(',')))
        s.chop(1);
    return s;
}

QStringList searchTerms(const QString& strTextoRecortado)
{
    // Splitting an empty text would give one empty term, which every name contains, so Nor would
    // refuse every row. With no terms, And and Nor pass everything and Or passes nothing.
    if (strTextoRecortado.isEmpty())
        return {};
    QStringList terminos = strTextoRecortado.split(QLatin1Char(','));
    for (QString& t : terminos)
        t = t.trimmed().toUpper();
    return terminos;
}

bool fCoincideTexto(QStringView strTexto, const QStringList& terminos, TextMode modo)
{
    // chopped needs at least 4 characters, so shorter texts are tested as empty. The cut is by
    // length, not at the dot: photo.jpeg is tested as "PHOTO.".
    const QString strProbado = strTexto.size() > 4 ? strTexto.chopped(4).toString().toUpper() : QString();
    bool bolAlguno = false;
    for (const QString& t : terminos) {
        const bool bolContenido = strProbado.contains(t);
        if (modo == TextMode::And && !bolContenido)
            return false;
        if (modo == TextMode::Nor && bolContenido)
            return false;
        bolAlguno = bolAlguno || bolContenido;
    }
    // A term that breaks And or Nor has already returned, so only Or still depends on what was
    // found.
    return modo == TextMode::Or ? bolAlguno : true;
}

RecordTextTest::RecordTextTest(const FilterCriteria& c)
    : m_bolTodas(c.bolPorFecha)
    , m_bolCarpeta(c.bolCarpeta)
    , m_modo(c.modo)
    , m_terminos(c.terminos)
{
    for (const QString& t : m_terminos) {
        const bool bolAscii = std::all_of(t.begin(), t.end(), [](QChar ch) { return ch.unicode() < 0x80; });
        // A term that is not ASCII keeps its place as an empty entry; dropping it would let And
        // pass without it.
        m_bytes.push_back(bolAscii ? std::optional<QByteArray>(t.toLatin1()) : std::nullopt);
    }
}

bool RecordTextTest::passes(QByteArrayView pRuta) const
{
    if (m_bolTodas)
        return true;
    // Without a slash lastIndexOf gives -1, and the slice from 0 keeps the whole text.
    const QByteArrayView texto = m_bolCarpeta ? pRuta : pRuta.sliced(pRuta.lastIndexOf('/') + 1);
    const bool bolAscii
        = std::all_of(texto.begin(), texto.end(), [](char ch) { return (unsigned char)ch < 0x80; });
    // A short text tests as the empty text, whose rules fCoincideTexto keeps.
    if (!bolAscii || texto.size() <= 4)
        return fCoincideTexto(QString::fromUtf8(texto), m_terminos, m_modo);
    // Upper case of ASCII is ASCII, letter for letter, as QString::toUpper makes it.
    thread_local std::string probado;
    // The buffer keeps its capacity between calls, and each thread has its own, so concurrent
    // calls do not disturb each other.
    probado.assign(texto.data(), size_t(texto.size() - 4));
    for (char& ch : probado)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    const std::string_view p(probado);
    bool bolAlguno = false;
    for (const std::optional<QByteArray>& t : m_bytes) {
        // An empty entry counts as not contained, which fails And and leaves Nor standing.
        const bool bolContenido
            = t && p.find(std::string_view(t->constData(), size_t(t->size()))) != std::string_view::npos;
        if (m_modo == TextMode::And && !bolContenido)
            return false;
        if (m_modo == TextMode::Nor && bolContenido)
            return false;
        bolAlguno = bolAlguno || bolContenido;
    }
    return m_modo == TextMode::Or ? bolAlguno : true;
}

Result<FilterCriteria, FilterRefusal> validateFilter(
    const QString& strDesde, const QString& strHasta, const QString& strTexto, TextMode modo, bool bolCarpeta)
{
    const auto desde = readDateBox(strDesde);
    if (!desde)
        return desde.error();
    const auto hasta = readDateBox(strHasta);
    if (!hasta)
        return hasta.error();
    if (strDesde.isEmpty() && strHasta.isEmpty() && strTexto.isEmpty())
        return FilterRefusal::SinFiltro;
    FilterCriteria c;
    c.modo = modo;
    c.bolCarpeta = bolCarpeta;
    if (!strDesde.isEmpty() || !strHasta.isEmpty()) {
        c.bolPorFecha = true;
        // A box left empty opens its side of the range up to these fixed limits, so the comparison
        // below also applies when only one date was given. Equal dates are accepted and select a
        // single day.
        c.desde = desde->value_or(QDate(1901, 1, 1));
        c.hasta = hasta->value_or(QDate(2100, 12, 31));
        if (c.hasta < c.desde)
            return FilterRefusal::FechaFinalMenor;
        c.lngDesde = fMedianoche(c.desde);
        // The whole "Hasta" day counts: a file of 18:00 on that day is still "hasta" it.
        c.lngHastaExcluido = fMedianoche(c.hasta.addDays(1));
    }
    c.terminos = searchTerms(trimSearchText(strTexto));
    return c;
}

std::optional<FileNow> fileNow(const QString& strRuta)
{
    struct stat st;
    if (::stat(QFile::encodeName(strRuta).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileNow {static_cast<qint64>(st.st_mtim.tv_sec), static_cast<qint64>(st.st_size)};
}

bool rowPasses(const FilterCriteria& c, const QString& pstrRuta, QStringView pstrNombre,
    const std::optional<FileNow>& ahora)
{
    if (!ahora)
        return false;
    // With dates the names are never looked at, which is why filterRows can pass an empty
    // pstrNombre.
    if (c.bolPorFecha)
        return ahora->lngMtime >= c.lngDesde && ahora->lngMtime < c.lngHastaExcluido;
    return fCoincideTexto(c.bolCarpeta ? QStringView(pstrRuta) : pstrNombre, c.terminos, c.modo);
}

namespace {

// A row still in play. ahora stays empty until fConsultar fills it; empty after that means the
// file cannot be examined or is not a regular one.
struct Candidata {
    qint64 lngCarpeta;
    QString strRuta;
    std::optional<FileNow> ahora;
};

std::optional<FileNow> fDeStat(const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    return FileNow {static_cast<qint64>(st.st_mtim.tv_sec), static_cast<qint64>(st.st_size)};
}

// The present state of every candidate. Rows of one folder are looked up relative to that folder,
// opened once (O_PATH: no read permission needed, as for a stat by full path), so the kernel walks
// each folder's path once instead of once a file; a folder that cannot be opened so falls back to
// the full paths.
void fConsultar(std::vector<Candidata>& candidatas)
{
    // Indexes are sorted instead of the candidates, which must stay in list order because
    // filterRows builds its result from them in that order.
    std::vector<size_t> orden(candidatas.size());
    for (size_t i = 0; i < orden.size(); ++i)
        orden[i] = i;
    const bool bolCarpetas = std::all_of(
        candidatas.begin(), candidatas.end(), [](const Candidata& c) { return c.lngCarpeta >= 0; });
    // A single row without a folder number sends the whole set through the full paths.
    if (!bolCarpetas) {
        for (Candidata& c : candidatas)
            c.ahora = fileNow(c.strRuta);
        return;
    }
    std::sort(orden.begin(), orden.end(), [&](size_t a, size_t b) {
        return candidatas[a].lngCarpeta != candidatas[b].lngCarpeta
            ? candidatas[a].lngCarpeta < candidatas[b].lngCarpeta
            : a < b;
    });
    int fd = -1;
    qint64 lngAbierta = -1;
    for (size_t k : orden) {
        Candidata& c = candidatas[k];
        const QByteArray ruta = QFile::encodeName(c.strRuta);
        const qsizetype intBarra = ruta.lastIndexOf('/');
        // lngAbierta starts at -1, which no candidate has at this point, so the first one always
        // enters here.
        if (c.lngCarpeta != lngAbierta) {
            if (fd >= 0)
                ::close(fd);
            // Noted even when the open below fails, so a folder that cannot be opened is tried
            // once and not again for each of its files.
            lngAbierta = c.lngCarpeta;
            // For a file directly under the root the slash is at 0 and the folder part would be
            // empty, so fd stays -1 and the full path is used.
            fd = intBarra > 0
                ? ::open(ruta.left(intBarra).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK)
                : -1;
        }
        struct stat st;
        // Flags of 0 make fstatat follow links, so both branches describe the same file.
        const bool bolHecho = fd >= 0 && intBarra >= 0
            ? ::fstatat(fd, ruta.constData() + intBarra + 1, &st, 0) == 0
            : ::stat(ruta.constData(), &st) == 0;
        c.ahora = bolHecho ? fDeStat(st) : std::nullopt;
    }
    // The loop closes a folder only on moving to the next, so the last one is still open here.
    if (fd >= 0)
        ::close(fd);
}

} // namespace

std::vector<CatalogueRow> filterRows(
    const FilterCriteria& c, qint64 lngFilas, const std::function<RowText(qint64)>& rowAt)
{
    // The text test needs no disk: only the names that match are looked up.
    std::vector<Candidata> candidatas;
    for (qint64 i = 0; i < lngFilas; ++i) {
        RowText fila = rowAt(i);
        if (!c.bolPorFecha
            && !fCoincideTexto(
                c.bolCarpeta ? QStringView(fila.strRuta) : QStringView(fila.strNombre), c.terminos, c.modo))
            continue;
        // The path is moved out of fila, so this must come after the text test that reads it.
        candidatas.push_back({fila.lngCarpeta, std::move(fila.strRuta), std::nullopt});
    }
    fConsultar(candidatas);
    // The date lines as the walk writes them, through the same conversion.
    LocalClockCache horas;
    std::vector<CatalogueRow> filas;
    for (const Candidata& k : candidatas) {
        // The name was tested above; only the file's presence and, with dates, its time remain.
        if (!k.ahora || (c.bolPorFecha && !rowPasses(c, k.strRuta, {}, k.ahora)))
            continue;
        // Exactly the 19 characters of the date with no closing zero, hence the explicit length
        // when the string is made.
        char fecha[19];
        horas.format(k.ahora->lngMtime, fecha);
        filas.push_back({k.strRuta, QString::fromLatin1(fecha, sizeof fecha), k.ahora->lngTamano});
    }
    return filas;
}

} // namespace lumetra
