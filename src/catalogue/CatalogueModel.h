// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue list behind lstFotos: one row per shown file (name, date, size, folder, tick),
// held compactly in a vector so that hundreds of thousands of rows load and sort quickly.
// Rows are 0-based everywhere but in fCelda, whose rows are numbered from 1 in display order.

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
    enum Columna { ColNombre = 0, ColFecha = 1, ColTamano = 2, ColCarpeta = 3 };

    // chrSeparadorMiles: the regional digit-grouping character of the size cell.
    explicit CatalogueModel(QChar chrSeparadorMiles = QLatin1Char('.'), QObject* parent = nullptr);

    // Empties the list (the four columns are fixed).
    void fColumnas();
    // Adds one row at the end. The size text is converted strictly (blanks around allowed); false
    // and no row when it is not a whole non-negative number.
    bool fAgregarFila(const QString& pstrRuta, const QString& pstrFecha, const QString& pstrTamano);
    // Bulk loading: between fIniciarCarga and fTerminarCarga rows are appended with fAnadir
    // (path bytes as on disk, valid UTF-8) and the views get one reset instead of one insert a row.
    void fIniciarCarga(qint64 lngPrevistas = 0);
    void fAnadir(QByteArrayView pRuta, QByteArrayView pFecha, qint64 lngTamano);
    void fTerminarCarga();
    // Takes the rows of another list, loaded elsewhere, in place of its own (one reset); the other
    // gets these.
    void fAdoptar(CatalogueModel& otra);

    // Cell text by 1-based row; empty for a row or code out of range.
    QString fCelda(qint64 plngFila, Cell pCelda) const;
    qint64 fContarMarcados() const;
    qint64 lngUltimaFila() const { return static_cast<qint64>(m_filas.size()) - 1; }
    qint64 fFilas() const { return static_cast<qint64>(m_filas.size()); }
    // Ticks by 0-based row; a row out of range is never ticked.
    bool isTicked(qint64 plngFila) const;
    void setTicked(qint64 plngFila, bool pbolMarcado);
    // Size in bytes of the largest file listed (0 for an empty list).
    qint64 fTamanoMayor() const;
    QChar chrSeparador() const { return m_chrSeparador; }
    // Size in bytes of a 0-based row (-1 out of range).
    qint64 fileSize(qint64 plngFila) const;
    // 0-based row whose full path is exactly this one, the last when there are several; -1 when none.
    qint64 findRow(const QString& pstrRuta) const;
    // For moves over many rows, read when the row was added: the calendar day of a 0-based row as the
    // number yyyymmdd (0 when its date is not in the catalogue's form or the row is out of range), and
    // its folder as a number, equal for two rows exactly when their folder texts are (-1 out of range).
    quint32 dayKey(qint64 plngFila) const
    {
        if (plngFila < 0 || plngFila >= fFilas() || (m_filas[size_t(plngFila)].fecha & kFechaRara))
            return 0;
        return quint32(m_filas[size_t(plngFila)].fecha / 1000000u);
    }
    qint32 folderKey(qint64 plngFila) const
    {
        return plngFila < 0 || plngFila >= fFilas() ? -1 : m_filas[size_t(plngFila)].intCarpeta;
    }

    // Stable sort of a model column by a case-insensitive comparison of its cell texts; ties keep
    // their present order. Views see layoutAboutToBeChanged/layoutChanged.
    void fOrdenar(int pintColumna, bool pbolDescendente);

    // The size cell: bytes / 1024 rounded to nearest, grouped every three digits, left-filled with
    // blanks to 11 characters, then " KB".
    static QString fTextoTamano(qint64 plngBytes, QChar pchrSeparador);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // A date text in the exact "yyyy/MM/dd HH:mm:ss" form is packed as the number yyyyMMddHHmmss;
    // any other text goes to m_fechasRaras and the row holds its index with kFechaRara set.
    static constexpr quint64 kFechaRara = quint64(1) << 63;
    // Names live one after another in m_nombres (UTF-16); a row keeps where its name starts.
    struct Fila {
        quint64 fecha;
        qint64 lngTamano;
        quint32 intNombre;
        qint32 intCarpeta;
        quint16 intLargoNombre;
        bool bolMarcado;
    };
    QStringView fNombre(const Fila& f) const
    {
        return QStringView(m_nombres.data() + f.intNombre, f.intLargoNombre);
    }

    qint32 fCarpetaDe(QByteArrayView pCarpeta);
    void fAgregar(QByteArrayView pRuta, QByteArrayView pFecha, qint64 lngTamano);
    QString fTextoFecha(const Fila& f) const;

    std::vector<Fila> m_filas;
    std::vector<char16_t> m_nombres;
    QStringList m_carpetas;
    QHash<QByteArray, qint32> m_indiceCarpetas;
    QByteArray m_ultimaCarpeta;
    qint32 m_intUltimaCarpeta = -1;
    QStringList m_fechasRaras;
    QChar m_chrSeparador;
    bool m_bolCargando = false;
    // The column and direction the rows are in by the last sort by a key, until rows change.
    std::optional<std::pair<int, bool>> m_orden;
};

} // namespace lumetra
