// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue list behind lstFotos: one row per shown file (name, date, size, folder, tick),
// held compactly in a vector so that hundreds of thousands of rows load and sort quickly.
// Rows are 0-based everywhere but in fCelda, whose row number (rowNumber) counts from 1 in display order.

#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace lumetra {

// What fCelda gives of a row.
enum class Cell { Path = 0, Name = 1, Date = 2, Size = 3, Folder = 4 };

class CatalogueModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Model columns (0-based), in display order.
    enum Column { NameColumn = 0, DateColumn = 1, SizeColumn = 2, FolderColumn = 3 };

    // separator: the regional digit-grouping character of the size cell.
    explicit CatalogueModel(QChar separator = QLatin1Char('.'), QObject* parent = nullptr);

    // Empties the list (the four columns are fixed).
    void fColumnas();
    // Adds one row at the end. The size text is converted strictly (blanks around allowed); false
    // and no row when it is not a whole non-negative number.
    bool fAgregarFila(const QString& path, const QString& date, const QString& size);
    // Bulk loading: between beginLoad and endLoad rows are appended with appendRow
    // (path bytes as on disk, valid UTF-8) and the views get one reset instead of one insert a row.
    void beginLoad(qint64 expected = 0);
    void appendRow(QByteArrayView path, QByteArrayView date, qint64 bytes);
    void endLoad();
    // Takes the rows of another list, loaded elsewhere, in place of its own (one reset); the other
    // gets these.
    void swapRows(CatalogueModel& other);

    // Cell text by row number, counted from 1; empty for a row or code out of range.
    QString fCelda(qint64 rowNumber, Cell cell) const;
    qint64 fContarMarcados() const;
    qint64 lngUltimaFila() const { return static_cast<qint64>(m_rows.size()) - 1; }
    qint64 rowTotal() const { return static_cast<qint64>(m_rows.size()); }
    // Ticks by 0-based row; a row out of range is never ticked.
    bool isTicked(qint64 row) const;
    void setTicked(qint64 row, bool ticked);
    // Size in bytes of the largest file listed (0 for an empty list).
    qint64 largestFileSize() const;
    QChar thousandsSeparator() const { return m_separator; }
    // Size in bytes of a 0-based row (-1 out of range).
    qint64 fileSize(qint64 row) const;
    // 0-based row whose full path is exactly this one, the last when there are several; -1 when none.
    qint64 findRow(const QString& path) const;
    // For moves over many rows, read when the row was added: the calendar day of a 0-based row as the
    // number yyyymmdd (0 when its date is not in the catalogue's form or the row is out of range), and
    // its folder as a number, equal for two rows exactly when their folder texts are (-1 out of range).
    quint32 dayKey(qint64 row) const
    {
        if (row < 0 || row >= rowTotal() || (m_rows[size_t(row)].date & kOddDate))
            return 0;
        return quint32(m_rows[size_t(row)].date / 1000000u);
    }
    qint32 folderKey(qint64 row) const
    {
        return row < 0 || row >= rowTotal() ? -1 : m_rows[size_t(row)].folder;
    }

    // Stable sort of a model column by a case-insensitive comparison of its cell texts; ties keep
    // their present order. Views see layoutAboutToBeChanged/layoutChanged.
    void stableSort(int column, bool descending);

    // The size cell: bytes / 1024 rounded to nearest, grouped every three digits, left-filled with
    // blanks to 11 characters, then " KB".
    static QString sizeText(qint64 bytes, QChar separator);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // A date text in the exact "yyyy/MM/dd HH:mm:ss" form is packed as the number yyyyMMddHHmmss;
    // any other text goes to m_oddDates and the row holds its index with kOddDate set.
    static constexpr quint64 kOddDate = quint64(1) << 63;
    // Names live one after another in m_names (UTF-16); a row keeps where its name starts.
    struct Row {
        quint64 date;
        qint64 bytes;
        quint32 nameStart;
        qint32 folder;
        quint16 nameLength;
        bool ticked;
    };
    QStringView nameOf(const Row& f) const { return QStringView(m_names.data() + f.nameStart, f.nameLength); }

    qint32 folderOf(QByteArrayView folder);
    void addRow(QByteArrayView path, QByteArrayView date, qint64 bytes);
    QString dateText(const Row& f) const;

    std::vector<Row> m_rows;
    std::vector<char16_t> m_names;
    QStringList m_folders;
    QHash<QByteArray, qint32> m_folderIndex;
    QByteArray m_lastFolder;
    qint32 m_lastFolderIndex = -1;
    QStringList m_oddDates;
    QChar m_separator;
    bool m_loading = false;
    // The column and direction the rows are in by the last sort by a key, until rows change.
    std::optional<std::pair<int, bool>> m_order;
};

} // namespace lumetra
