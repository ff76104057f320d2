// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/CatalogueModel.h"

#include "base/LocalClock.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>
#include <utility>

namespace lumetra {

namespace {

const char* const kCabeceras[] = {"Nombre", "Fecha", "Tamaño", "Carpeta"};

// "yyyy/MM/dd HH:mm:ss" as the number yyyyMMddHHmmss, or nothing when the text has another form.
// Packed numbers of the same width order exactly as their texts do. Each field is weighted by its
// place on its own: no chain of multiplications. This runs for every row of a catalogue.
std::optional<quint64> fEmpaquetarFecha(QByteArrayView f)
{
    const std::optional<WallClock> c = readCatalogueDate(std::string_view(f.data(), size_t(f.size())));
    if (!c)
        return std::nullopt;
    return quint64(c->year) * 10000000000ULL + quint64(c->month) * 100000000ULL + quint64(c->day) * 1000000ULL
        + quint64(c->hour) * 10000ULL + quint64(c->minute) * 100ULL + quint64(c->second);
}

qint64 fKB(qint64 lngBytes)
{
    return (lngBytes + 512) / 1024;
}

} // namespace

CatalogueModel::CatalogueModel(QChar chrSeparadorMiles, QObject* parent)
    : QAbstractTableModel(parent)
    , m_chrSeparador(chrSeparadorMiles)
{
}

QString CatalogueModel::fTextoTamano(qint64 plngBytes, QChar pchrSeparador)
{
    const QString strDigitos = QString::number(fKB(plngBytes));
    QString strGrupos;
    strGrupos.reserve(strDigitos.size() + strDigitos.size() / 3 + 14);
    const qsizetype n = strDigitos.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0 && strDigitos[i - 1] != QLatin1Char('-'))
            strGrupos += pchrSeparador;
        strGrupos += strDigitos[i];
    }
    QString strCelda;
    if (strGrupos.size() < 11)
        strCelda.fill(QLatin1Char(' '), 11 - strGrupos.size());
    strCelda += strGrupos;
    strCelda += QLatin1String(" KB");
    return strCelda;
}

void CatalogueModel::fColumnas()
{
    beginResetModel();
    // The rows' memory is kept: a reload (F5, a filter, a correction) puts the next rows where the
    // last ones were, instead of faulting in tens of megabytes afresh.
    m_filas.clear();
    m_nombres.clear();
    m_carpetas.clear();
    m_indiceCarpetas.clear();
    m_ultimaCarpeta.clear();
    m_intUltimaCarpeta = -1;
    m_fechasRaras.clear();
    m_orden.reset();
    endResetModel();
}

qint32 CatalogueModel::fCarpetaDe(QByteArrayView pCarpeta)
{
    // Catalogue records come folder by folder, so the last folder is nearly always the one.
    if (m_intUltimaCarpeta >= 0 && m_ultimaCarpeta.size() == pCarpeta.size()
        && std::memcmp(m_ultimaCarpeta.constData(), pCarpeta.data(), size_t(pCarpeta.size())) == 0)
        return m_intUltimaCarpeta;
    m_ultimaCarpeta = pCarpeta.toByteArray();
    auto it = m_indiceCarpetas.constFind(m_ultimaCarpeta);
    if (it == m_indiceCarpetas.constEnd()) {
        it = m_indiceCarpetas.insert(m_ultimaCarpeta, qint32(m_carpetas.size()));
        m_carpetas.append(QString::fromUtf8(pCarpeta));
    }
    m_intUltimaCarpeta = it.value();
    return m_intUltimaCarpeta;
}

void CatalogueModel::fAgregar(QByteArrayView pRuta, QByteArrayView pFecha, qint64 lngTamano)
{
    const void* barra = pRuta.isEmpty() ? nullptr : ::memrchr(pRuta.data(), '/', size_t(pRuta.size()));
    const qsizetype intBarra = barra ? static_cast<const char*>(barra) - pRuta.data() : -1;
    Fila f;
    f.intCarpeta = fCarpetaDe(pRuta.first(intBarra + 1));
    const QByteArrayView nombre = pRuta.sliced(intBarra + 1);
    f.intNombre = quint32(m_nombres.size());
    // Copied as Latin-1 while checking that it was ASCII; a name that was not is decoded again.
    const size_t n = size_t(nombre.size());
    m_nombres.resize(m_nombres.size() + n);
    char16_t* destino = m_nombres.data() + f.intNombre;
    unsigned char alto = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(nombre[qsizetype(i)]);
        alto |= c;
        destino[i] = c;
    }
    if (alto & 0x80) {
        m_nombres.resize(f.intNombre);
        const QString s = QString::fromUtf8(nombre);
        m_nombres.insert(m_nombres.end(), s.utf16(), s.utf16() + s.size());
    }
    // A file name is at most 255 bytes on Linux; anything longer is cut for display only.
    f.intLargoNombre = quint16(std::min<size_t>(m_nombres.size() - f.intNombre, 0xffff));
    if (const auto v = fEmpaquetarFecha(pFecha)) {
        f.fecha = *v;
    } else {
        f.fecha = kFechaRara | quint64(m_fechasRaras.size());
        m_fechasRaras.append(QString::fromUtf8(pFecha));
    }
    f.lngTamano = lngTamano;
    f.bolMarcado = false;
    m_filas.push_back(std::move(f));
    m_orden.reset();
}

void CatalogueModel::fIniciarCarga(qint64 lngPrevistas)
{
    beginResetModel();
    m_bolCargando = true;
    if (lngPrevistas > 0) {
        m_filas.reserve(size_t(lngPrevistas) + m_filas.size());
        m_nombres.reserve(size_t(lngPrevistas) * 24 + m_nombres.size());
    }
}

void CatalogueModel::fAnadir(QByteArrayView pRuta, QByteArrayView pFecha, qint64 lngTamano)
{
    fAgregar(pRuta, pFecha, lngTamano);
}

void CatalogueModel::fTerminarCarga()
{
    m_bolCargando = false;
    endResetModel();
}

void CatalogueModel::fAdoptar(CatalogueModel& otra)
{
    beginResetModel();
    m_filas.swap(otra.m_filas);
    m_nombres.swap(otra.m_nombres);
    m_carpetas.swap(otra.m_carpetas);
    m_indiceCarpetas.swap(otra.m_indiceCarpetas);
    m_ultimaCarpeta.swap(otra.m_ultimaCarpeta);
    std::swap(m_intUltimaCarpeta, otra.m_intUltimaCarpeta);
    m_fechasRaras.swap(otra.m_fechasRaras);
    std::swap(m_orden, otra.m_orden);
    endResetModel();
}

bool CatalogueModel::fAgregarFila(
    const QString& pstrRuta, const QString& pstrFecha, const QString& pstrTamano)
{
    bool bolOk = false;
    const qint64 lngTamano = pstrTamano.trimmed().toLongLong(&bolOk);
    if (!bolOk || lngTamano < 0 || pstrTamano.trimmed().startsWith(QLatin1Char('+')))
        return false;
    const QByteArray ruta = pstrRuta.toUtf8();
    const QByteArray fecha = pstrFecha.toUtf8();
    if (m_bolCargando) {
        fAgregar(ruta, fecha, lngTamano);
        return true;
    }
    const int intFila = int(m_filas.size());
    beginInsertRows({}, intFila, intFila);
    fAgregar(ruta, fecha, lngTamano);
    endInsertRows();
    return true;
}

QString CatalogueModel::fTextoFecha(const Fila& f) const
{
    if (f.fecha & kFechaRara)
        return m_fechasRaras.value(qsizetype(f.fecha & ~kFechaRara));
    char b[19];
    quint64 v = f.fecha;
    for (int i = 18; i >= 0; --i) {
        if (i == 4 || i == 7) {
            b[i] = '/';
        } else if (i == 10) {
            b[i] = ' ';
        } else if (i == 13 || i == 16) {
            b[i] = ':';
        } else {
            b[i] = char('0' + v % 10);
            v /= 10;
        }
    }
    return QString::fromLatin1(b, 19);
}

qint64 CatalogueModel::fTamanoMayor() const
{
    qint64 lngMayor = 0;
    for (const Fila& f : m_filas)
        lngMayor = std::max(lngMayor, f.lngTamano);
    return lngMayor;
}

QString CatalogueModel::fCelda(qint64 plngFila, Cell pCelda) const
{
    if (plngFila < 1 || plngFila > fFilas())
        return {};
    const Fila& f = m_filas[size_t(plngFila - 1)];
    switch (pCelda) {
    case Cell::Path:
        return QString(m_carpetas[f.intCarpeta]).append(fNombre(f));
    case Cell::Name:
        return fNombre(f).toString();
    case Cell::Date:
        return fTextoFecha(f).trimmed();
    case Cell::Size:
        return fTextoTamano(f.lngTamano, m_chrSeparador).trimmed();
    case Cell::Folder:
        return m_carpetas[f.intCarpeta];
    }
    return {};
}

qint64 CatalogueModel::fContarMarcados() const
{
    qint64 n = 0;
    for (const Fila& f : m_filas)
        n += f.bolMarcado ? 1 : 0;
    return n;
}

bool CatalogueModel::isTicked(qint64 plngFila) const
{
    return plngFila >= 0 && plngFila < fFilas() && m_filas[size_t(plngFila)].bolMarcado;
}

void CatalogueModel::setTicked(qint64 plngFila, bool pbolMarcado)
{
    if (plngFila < 0 || plngFila >= fFilas())
        return;
    Fila& f = m_filas[size_t(plngFila)];
    if (f.bolMarcado == pbolMarcado)
        return;
    f.bolMarcado = pbolMarcado;
    const QModelIndex i = index(int(plngFila), ColNombre);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

qint64 CatalogueModel::fileSize(qint64 plngFila) const
{
    if (plngFila < 0 || plngFila >= fFilas())
        return -1;
    return m_filas[size_t(plngFila)].lngTamano;
}

qint64 CatalogueModel::findRow(const QString& pstrRuta) const
{
    const QByteArray ruta = pstrRuta.toUtf8();
    const qsizetype intBarra = ruta.lastIndexOf('/');
    const auto it = m_indiceCarpetas.constFind(ruta.first(intBarra + 1));
    if (it == m_indiceCarpetas.constEnd())
        return -1;
    const qint32 intCarpeta = it.value();
    const QString strNombre = pstrRuta.mid(pstrRuta.lastIndexOf(QLatin1Char('/')) + 1);
    // The same path may be listed twice; the last of its rows is the one to show.
    for (size_t i = m_filas.size(); i > 0; --i) {
        if (m_filas[i - 1].intCarpeta == intCarpeta && fNombre(m_filas[i - 1]) == strNombre)
            return qint64(i - 1);
    }
    return -1;
}

namespace {

// Stable order of rows by a numeric key, descending or not: a least-significant-digit radix sort,
// byte by byte, skipping the bytes every key shares (the high bytes of dates and sizes). Each pass
// keeps the order of the one before, so ties stay in row order; on a list of 100,000 dates it takes
// a fraction of what sorting (key, row) pairs by comparison takes.
template<typename Clave> std::vector<quint32> fOrdenPorClave(size_t n, bool bolDesc, Clave&& clave)
{
    std::vector<std::pair<quint64, quint32>> pares(n), otros(n);
    std::array<std::array<quint32, 256>, 8> cuentas {};
    for (size_t i = 0; i < n; ++i) {
        // Descending is ascending over the complemented key: ties keep their row order all the same.
        const quint64 k = bolDesc ? ~quint64(clave(i)) : quint64(clave(i));
        pares[i] = {k, quint32(i)};
        for (int b = 0; b < 8; ++b)
            ++cuentas[size_t(b)][(k >> (8 * b)) & 0xff];
    }
    for (int b = 0; b < 8; ++b) {
        std::array<quint32, 256>& c = cuentas[size_t(b)];
        if (n == 0 || c[(pares[0].first >> (8 * b)) & 0xff] == n)
            continue; // every key has this byte
        quint32 suma = 0;
        for (quint32& v : c)
            suma += std::exchange(v, suma);
        for (const auto& p : pares)
            otros[c[(p.first >> (8 * b)) & 0xff]++] = p;
        pares.swap(otros);
    }
    std::vector<quint32> orden(n);
    for (size_t i = 0; i < n; ++i)
        orden[i] = pares[i].second;
    return orden;
}

// Stable order by a three-way comparison.
template<typename Compara>
std::vector<quint32> fOrdenPorComparacion(size_t n, bool bolDesc, Compara&& compara)
{
    std::vector<quint32> orden(n);
    std::iota(orden.begin(), orden.end(), 0u);
    std::stable_sort(orden.begin(), orden.end(), [&](quint32 a, quint32 b) {
        const int c = compara(a, b);
        return bolDesc ? c > 0 : c < 0;
    });
    return orden;
}

} // namespace

void CatalogueModel::fOrdenar(int pintColumna, bool pbolDescendente)
{
    if (pintColumna < ColNombre || pintColumna > ColCarpeta)
        return;
    // Sorted by this key already (the list read before the window, sorted as the window's first
    // sort does): a stable sort by a key leaves such rows where they are.
    const std::pair<int, bool> pedido {pintColumna, pbolDescendente};
    if (m_orden == pedido) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        return;
    }
    const size_t n = m_filas.size();
    std::vector<quint32> orden;
    // Only an order by a key is remembered: a comparison of texts is not looked at again.
    bool bolPorClave = true;
    switch (pintColumna) {
    case ColNombre:
        bolPorClave = false;
        orden = fOrdenPorComparacion(n, pbolDescendente, [this](quint32 a, quint32 b) {
            return fNombre(m_filas[a]).compare(fNombre(m_filas[b]), Qt::CaseInsensitive);
        });
        break;
    case ColFecha:
        // Packed dates order as their texts; any other text needs the texts themselves.
        if (m_fechasRaras.isEmpty()) {
            orden = fOrdenPorClave(n, pbolDescendente, [this](size_t i) { return m_filas[i].fecha; });
        } else {
            bolPorClave = false;
            orden = fOrdenPorComparacion(n, pbolDescendente, [this](quint32 a, quint32 b) {
                const Fila& fa = m_filas[a];
                const Fila& fb = m_filas[b];
                if (!((fa.fecha | fb.fecha) & kFechaRara))
                    return fa.fecha < fb.fecha ? -1 : (fa.fecha > fb.fecha ? 1 : 0);
                return QString::compare(
                    fTextoFecha(fa).trimmed(), fTextoFecha(fb).trimmed(), Qt::CaseInsensitive);
            });
        }
        break;
    case ColTamano: {
        // Up to 999,999,999 KB the cell has its full 11-character left fill, so the texts order as
        // the numbers do; beyond that only the texts tell.
        const bool bolEnorme = std::any_of(
            m_filas.begin(), m_filas.end(), [](const Fila& f) { return fKB(f.lngTamano) >= 1000000000; });
        if (!bolEnorme) {
            orden = fOrdenPorClave(
                n, pbolDescendente, [this](size_t i) { return quint64(fKB(m_filas[i].lngTamano)); });
        } else {
            bolPorClave = false;
            orden = fOrdenPorComparacion(n, pbolDescendente, [this](quint32 a, quint32 b) {
                return QString::compare(fTextoTamano(m_filas[a].lngTamano, m_chrSeparador),
                    fTextoTamano(m_filas[b].lngTamano, m_chrSeparador), Qt::CaseInsensitive);
            });
        }
        break;
    }
    case ColCarpeta: {
        // Rank the folders once; folders equal but for case share a rank, so their rows tie.
        std::vector<qint32> ids(size_t(m_carpetas.size()));
        std::iota(ids.begin(), ids.end(), 0);
        std::sort(ids.begin(), ids.end(), [this](qint32 a, qint32 b) {
            return QString::compare(m_carpetas[a], m_carpetas[b], Qt::CaseInsensitive) < 0;
        });
        std::vector<quint64> rangos(ids.size(), 0);
        quint64 intRango = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i > 0
                && QString::compare(m_carpetas[ids[i - 1]], m_carpetas[ids[i]], Qt::CaseInsensitive) != 0)
                ++intRango;
            rangos[size_t(ids[i])] = intRango;
        }
        orden = fOrdenPorClave(
            n, pbolDescendente, [&](size_t i) { return rangos[size_t(m_filas[i].intCarpeta)]; });
        break;
    }
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    if (!antes.isEmpty()) {
        std::vector<int> nuevaPos(n);
        for (size_t i = 0; i < n; ++i)
            nuevaPos[orden[i]] = int(i);
        QModelIndexList despues;
        despues.reserve(antes.size());
        for (const QModelIndex& i : antes)
            despues.append(index(nuevaPos[size_t(i.row())], i.column()));
        changePersistentIndexList(antes, despues);
    }
    std::vector<Fila> ordenadas;
    ordenadas.reserve(n);
    for (size_t i = 0; i < n; ++i)
        ordenadas.push_back(m_filas[orden[i]]);
    m_filas.swap(ordenadas);
    if (bolPorClave)
        m_orden = pedido;
    else
        m_orden.reset();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int CatalogueModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_filas.size());
}

int CatalogueModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_filas.size()))
        return {};
    const Fila& f = m_filas[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColNombre:
            return fNombre(f).toString();
        case ColFecha:
            return fTextoFecha(f);
        case ColTamano:
            return fTextoTamano(f.lngTamano, m_chrSeparador);
        case ColCarpeta:
            return m_carpetas[f.intCarpeta];
        }
        return {};
    case Qt::CheckStateRole:
        if (index.column() == ColNombre)
            return f.bolMarcado ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == ColTamano)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool CatalogueModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != ColNombre
        || index.row() >= int(m_filas.size()))
        return false;
    m_filas[size_t(index.row())].bolMarcado = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags CatalogueModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == ColNombre)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > 3)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kCabeceras[section]);
    if (role == Qt::TextAlignmentRole && section == ColTamano)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace lumetra
