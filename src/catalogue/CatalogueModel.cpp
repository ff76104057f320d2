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

CatalogueModel::CatalogueModel(QChar separator, QObject* parent)
    : QAbstractTableModel(parent)
    , m_separator(separator)
{
}

QString CatalogueModel::sizeText(qint64 bytes, QChar separator)
{
    const QString strDigitos = QString::number(fKB(bytes));
    QString strGrupos;
    strGrupos.reserve(strDigitos.size() + strDigitos.size() / 3 + 14);
    const qsizetype n = strDigitos.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0 && strDigitos[i - 1] != QLatin1Char('-'))
            strGrupos += separator;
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
    m_rows.clear();
    m_names.clear();
    m_folders.clear();
    m_folderIndex.clear();
    m_lastFolder.clear();
    m_lastFolderIndex = -1;
    m_oddDates.clear();
    m_order.reset();
    endResetModel();
}

qint32 CatalogueModel::folderOf(QByteArrayView folder)
{
    // Catalogue records come folder by folder, so the last folder is nearly always the one.
    if (m_lastFolderIndex >= 0 && m_lastFolder.size() == folder.size()
        && std::memcmp(m_lastFolder.constData(), folder.data(), size_t(folder.size())) == 0)
        return m_lastFolderIndex;
    m_lastFolder = folder.toByteArray();
    auto it = m_folderIndex.constFind(m_lastFolder);
    if (it == m_folderIndex.constEnd()) {
        it = m_folderIndex.insert(m_lastFolder, qint32(m_folders.size()));
        m_folders.append(QString::fromUtf8(folder));
    }
    m_lastFolderIndex = it.value();
    return m_lastFolderIndex;
}

void CatalogueModel::addRow(QByteArrayView path, QByteArrayView date, qint64 bytes)
{
    const void* barra = path.isEmpty() ? nullptr : ::memrchr(path.data(), '/', size_t(path.size()));
    const qsizetype intBarra = barra ? static_cast<const char*>(barra) - path.data() : -1;
    Row f;
    f.folder = folderOf(path.first(intBarra + 1));
    const QByteArrayView nombre = path.sliced(intBarra + 1);
    f.nameStart = quint32(m_names.size());
    // Copied as Latin-1 while checking that it was ASCII; a name that was not is decoded again.
    const size_t n = size_t(nombre.size());
    m_names.resize(m_names.size() + n);
    char16_t* destino = m_names.data() + f.nameStart;
    unsigned char alto = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(nombre[qsizetype(i)]);
        alto |= c;
        destino[i] = c;
    }
    if (alto & 0x80) {
        m_names.resize(f.nameStart);
        const QString s = QString::fromUtf8(nombre);
        m_names.insert(m_names.end(), s.utf16(), s.utf16() + s.size());
    }
    // A file name is at most 255 bytes on Linux; anything longer is cut for display only.
    f.nameLength = quint16(std::min<size_t>(m_names.size() - f.nameStart, 0xffff));
    if (const auto v = fEmpaquetarFecha(date)) {
        f.date = *v;
    } else {
        f.date = kOddDate | quint64(m_oddDates.size());
        m_oddDates.append(QString::fromUtf8(date));
    }
    f.bytes = bytes;
    f.ticked = false;
    m_rows.push_back(std::move(f));
    m_order.reset();
}

void CatalogueModel::beginLoad(qint64 expected)
{
    beginResetModel();
    m_loading = true;
    if (expected > 0) {
        m_rows.reserve(size_t(expected) + m_rows.size());
        m_names.reserve(size_t(expected) * 24 + m_names.size());
    }
}

void CatalogueModel::appendRow(QByteArrayView path, QByteArrayView date, qint64 bytes)
{
    addRow(path, date, bytes);
}

void CatalogueModel::endLoad()
{
    m_loading = false;
    endResetModel();
}

void CatalogueModel::swapRows(CatalogueModel& other)
{
    beginResetModel();
    m_rows.swap(other.m_rows);
    m_names.swap(other.m_names);
    m_folders.swap(other.m_folders);
    m_folderIndex.swap(other.m_folderIndex);
    m_lastFolder.swap(other.m_lastFolder);
    std::swap(m_lastFolderIndex, other.m_lastFolderIndex);
    m_oddDates.swap(other.m_oddDates);
    std::swap(m_order, other.m_order);
    endResetModel();
}

bool CatalogueModel::fAgregarFila(const QString& path, const QString& date, const QString& size)
{
    bool bolOk = false;
    const qint64 bytes = size.trimmed().toLongLong(&bolOk);
    if (!bolOk || bytes < 0 || size.trimmed().startsWith(QLatin1Char('+')))
        return false;
    const QByteArray ruta = path.toUtf8();
    const QByteArray fecha = date.toUtf8();
    if (m_loading) {
        addRow(ruta, fecha, bytes);
        return true;
    }
    const int intFila = int(m_rows.size());
    beginInsertRows({}, intFila, intFila);
    addRow(ruta, fecha, bytes);
    endInsertRows();
    return true;
}

QString CatalogueModel::dateText(const Row& f) const
{
    if (f.date & kOddDate)
        return m_oddDates.value(qsizetype(f.date & ~kOddDate));
    char b[19];
    quint64 v = f.date;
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

qint64 CatalogueModel::largestFileSize() const
{
    qint64 lngMayor = 0;
    for (const Row& f : m_rows)
        lngMayor = std::max(lngMayor, f.bytes);
    return lngMayor;
}

QString CatalogueModel::fCelda(qint64 rowNumber, Cell cell) const
{
    if (rowNumber < 1 || rowNumber > rowTotal())
        return {};
    const Row& f = m_rows[size_t(rowNumber - 1)];
    switch (cell) {
    case Cell::Path:
        return QString(m_folders[f.folder]).append(nameOf(f));
    case Cell::Name:
        return nameOf(f).toString();
    case Cell::Date:
        return dateText(f).trimmed();
    case Cell::Size:
        return sizeText(f.bytes, m_separator).trimmed();
    case Cell::Folder:
        return m_folders[f.folder];
    }
    return {};
}

qint64 CatalogueModel::fContarMarcados() const
{
    qint64 n = 0;
    for (const Row& f : m_rows)
        n += f.ticked ? 1 : 0;
    return n;
}

bool CatalogueModel::isTicked(qint64 row) const
{
    return row >= 0 && row < rowTotal() && m_rows[size_t(row)].ticked;
}

void CatalogueModel::setTicked(qint64 row, bool ticked)
{
    if (row < 0 || row >= rowTotal())
        return;
    Row& f = m_rows[size_t(row)];
    if (f.ticked == ticked)
        return;
    f.ticked = ticked;
    const QModelIndex i = index(int(row), NameColumn);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

qint64 CatalogueModel::fileSize(qint64 row) const
{
    if (row < 0 || row >= rowTotal())
        return -1;
    return m_rows[size_t(row)].bytes;
}

qint64 CatalogueModel::findRow(const QString& path) const
{
    const QByteArray ruta = path.toUtf8();
    const qsizetype intBarra = ruta.lastIndexOf('/');
    const auto it = m_folderIndex.constFind(ruta.first(intBarra + 1));
    if (it == m_folderIndex.constEnd())
        return -1;
    const qint32 intCarpeta = it.value();
    const QString strNombre = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // The same path may be listed twice; the last of its rows is the one to show.
    for (size_t i = m_rows.size(); i > 0; --i) {
        if (m_rows[i - 1].folder == intCarpeta && nameOf(m_rows[i - 1]) == strNombre)
            return qint64(i - 1);
    }
    return -1;
}

namespace {

// Stable order of rows by a numeric key, descending or not: a least-significant-digit radix sort of
// row numbers, byte by byte, skipping the bytes every key shares (the high bytes of dates and sizes).
// Each pass keeps the order of the one before, so ties stay in row order; on a list of 100,000 dates
// it takes a fraction of what sorting (key, row) pairs by comparison takes. The list read at start
// is sorted before the window can show it, in memory never touched before, where the fault of each
// new page costs about what sorting the rows it holds does: so the sort makes no (key, row) records,
// only the keys (8 bytes a row, each key read once) and two lists of row numbers (4 bytes a row).
template<typename Clave> std::vector<quint32> fOrdenPorClave(size_t n, bool bolDesc, Clave&& clave)
{
    std::vector<quint64> claves(n);
    std::array<std::array<quint32, 256>, 8> cuentas {};
    for (size_t i = 0; i < n; ++i) {
        // Descending is ascending over the complemented key: ties keep their row order all the same.
        const quint64 k = bolDesc ? ~quint64(clave(i)) : quint64(clave(i));
        claves[i] = k;
        for (int b = 0; b < 8; ++b)
            ++cuentas[size_t(b)][(k >> (8 * b)) & 0xff];
    }
    // Empty until the first pass: the rows are in their own order.
    std::vector<quint32> orden;
    std::vector<quint32> otro;
    for (int b = 0; b < 8; ++b) {
        std::array<quint32, 256>& c = cuentas[size_t(b)];
        const auto fByte = [b](quint64 k) { return size_t((k >> (8 * b)) & 0xff); };
        if (n == 0 || c[fByte(claves[0])] == n)
            continue; // every key has this byte
        quint32 suma = 0;
        for (quint32& v : c)
            suma += std::exchange(v, suma);
        otro.resize(n);
        if (orden.empty()) {
            for (size_t i = 0; i < n; ++i)
                otro[c[fByte(claves[i])]++] = quint32(i);
        } else {
            for (const quint32 r : orden)
                otro[c[fByte(claves[r])]++] = r;
        }
        orden.swap(otro);
    }
    if (orden.empty()) {
        orden.resize(n);
        std::iota(orden.begin(), orden.end(), 0u);
    }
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

// Puts the rows in the order given, orden[i] being the present row that goes to place i, by following
// the order's cycles: the rows are moved within their own memory, not copied to new memory (a list
// of rows as long again, as many new pages). Each place done is marked in orden as its own.
template<typename Fila> void fAplicarOrden(std::vector<Fila>& filas, std::vector<quint32>& orden)
{
    for (size_t i = 0; i < orden.size(); ++i) {
        if (orden[i] == i)
            continue;
        const Fila primera = filas[i];
        size_t j = i;
        for (size_t k = orden[j]; k != i; k = orden[j]) {
            filas[j] = filas[k];
            orden[j] = quint32(j);
            j = k;
        }
        filas[j] = primera;
        orden[j] = quint32(j);
    }
}

// Up to this size the rows are put in order in place (see stableSort).
constexpr size_t kOrdenEnSitioBytes = size_t(8) << 20;

} // namespace

void CatalogueModel::stableSort(int column, bool descending)
{
    if (column < NameColumn || column > FolderColumn)
        return;
    // Sorted by this key already (the list read before the window, sorted as the window's first
    // sort does): a stable sort by a key leaves such rows where they are.
    const std::pair<int, bool> pedido {column, descending};
    if (m_order == pedido) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        return;
    }
    const size_t n = m_rows.size();
    std::vector<quint32> orden;
    // Only an order by a key is remembered: a comparison of texts is not looked at again.
    bool bolPorClave = true;
    switch (column) {
    case NameColumn:
        bolPorClave = false;
        orden = fOrdenPorComparacion(n, descending, [this](quint32 a, quint32 b) {
            return nameOf(m_rows[a]).compare(nameOf(m_rows[b]), Qt::CaseInsensitive);
        });
        break;
    case DateColumn:
        // Packed dates order as their texts; any other text needs the texts themselves.
        if (m_oddDates.isEmpty()) {
            orden = fOrdenPorClave(n, descending, [this](size_t i) { return m_rows[i].date; });
        } else {
            bolPorClave = false;
            orden = fOrdenPorComparacion(n, descending, [this](quint32 a, quint32 b) {
                const Row& fa = m_rows[a];
                const Row& fb = m_rows[b];
                if (!((fa.date | fb.date) & kOddDate))
                    return fa.date < fb.date ? -1 : (fa.date > fb.date ? 1 : 0);
                return QString::compare(dateText(fa).trimmed(), dateText(fb).trimmed(), Qt::CaseInsensitive);
            });
        }
        break;
    case SizeColumn: {
        // Up to 999,999,999 KB the cell has its full 11-character left fill, so the texts order as
        // the numbers do; beyond that only the texts tell.
        const bool bolEnorme = std::any_of(
            m_rows.begin(), m_rows.end(), [](const Row& f) { return fKB(f.bytes) >= 1000000000; });
        if (!bolEnorme) {
            orden = fOrdenPorClave(n, descending, [this](size_t i) { return quint64(fKB(m_rows[i].bytes)); });
        } else {
            bolPorClave = false;
            orden = fOrdenPorComparacion(n, descending, [this](quint32 a, quint32 b) {
                return QString::compare(sizeText(m_rows[a].bytes, m_separator),
                    sizeText(m_rows[b].bytes, m_separator), Qt::CaseInsensitive);
            });
        }
        break;
    }
    case FolderColumn: {
        // Rank the folders once; folders equal but for case share a rank, so their rows tie.
        std::vector<qint32> ids(size_t(m_folders.size()));
        std::iota(ids.begin(), ids.end(), 0);
        std::sort(ids.begin(), ids.end(), [this](qint32 a, qint32 b) {
            return QString::compare(m_folders[a], m_folders[b], Qt::CaseInsensitive) < 0;
        });
        std::vector<quint64> rangos(ids.size(), 0);
        quint64 intRango = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i > 0 && QString::compare(m_folders[ids[i - 1]], m_folders[ids[i]], Qt::CaseInsensitive) != 0)
                ++intRango;
            rangos[size_t(ids[i])] = intRango;
        }
        orden = fOrdenPorClave(n, descending, [&](size_t i) { return rangos[size_t(m_rows[i].folder)]; });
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
    // Rows that fit in the processor's cache are put in order within their own memory, which takes no
    // new page. A longer list is copied in order instead: following the cycles through it waits on
    // memory at every step, one step after the other, where the copy's reads do not wait on each other.
    if (n * sizeof(Row) <= kOrdenEnSitioBytes) {
        fAplicarOrden(m_rows, orden);
    } else {
        std::vector<Row> ordenadas;
        ordenadas.reserve(n);
        for (const quint32 i : orden)
            ordenadas.push_back(m_rows[i]);
        m_rows.swap(ordenadas);
    }
    if (bolPorClave)
        m_order = pedido;
    else
        m_order.reset();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int CatalogueModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CatalogueModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& f = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return nameOf(f).toString();
        case DateColumn:
            return dateText(f);
        case SizeColumn:
            return sizeText(f.bytes, m_separator);
        case FolderColumn:
            return m_folders[f.folder];
        }
        return {};
    case Qt::CheckStateRole:
        if (index.column() == NameColumn)
            return f.ticked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool CatalogueModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != NameColumn
        || index.row() >= int(m_rows.size()))
        return false;
    m_rows[size_t(index.row())].ticked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags CatalogueModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == NameColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > 3)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kCabeceras[section]);
    if (role == Qt::TextAlignmentRole && section == SizeColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace lumetra
