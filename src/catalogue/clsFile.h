// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// clsFile: the dates of one photo or video (file system, EXIF, file name) and the verdict on
// whether the file's own date is believable. QtCore only; local time throughout.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace lumetra {

class clsFile {
public:
    clsFile();
    // Clears every field: dates to the empty date, flags false, texts empty.
    void fReset();
    // Analyses the file at strPath; the results are read through the properties afterwards.
    void fCargar(const QString& strPath);

    bool bolDatos() const { return m_bolDatos; }
    bool bolFechaCorrecta() const { return m_bolCoincideNombre || m_bolCoincideExif || m_bolCoincideTakeout; }
    bool bolCoincideExif() const { return m_bolCoincideExif; }
    bool bolCoincideNombre() const { return m_bolCoincideNombre; }
    // The file date agrees with its Google Takeout sidecar's photoTakenTime.
    bool bolCoincideTakeout() const { return m_bolCoincideTakeout; }
    // The analysed file could be opened for reading (false when it exists but is locked away).
    bool bolLegible() const { return m_bolLegible; }
    // The EXIF date is the one a video records in its container, not a photo's EXIF data.
    bool bolExifDeVideo() const { return m_bolExifDeVideo; }

    QString strFilePath() const { return m_strFilePath; }
    QString strFilePathNew() const { return m_strFilePathNew; }
    void setStrFilePathNew(const QString& strRuta) { m_strFilePathNew = strRuta; }
    // Name part of strFilePath, extension included; worked out on first use.
    QString strFileName();

    QDateTime datFile() const { return fFecha(m_datFile); }
    // The capture date when there is one, otherwise the image date, otherwise the empty date.
    QDateTime datExif() const { return fFecha(fExif()); }
    QDateTime datExifModificacion() const { return fFecha(m_datExifModificacion); }
    QDateTime datExifOriginal() const { return fFecha(m_datExifOriginal); }
    QDateTime datNombre1() const { return fFecha({m_datNombre1, QTime(0, 0)}); }
    QDateTime datNombre2() const { return fFecha({m_datNombre2, QTime(0, 0)}); }
    // The date a Google Takeout sidecar beside the file says it was taken.
    QDateTime datTakeout() const { return fFecha(m_datTakeout); }

    // 30/12/1899 00:00:00 local time: the value that means "no date" wherever a date may be absent.
    static QDateTime fFechaVacia();

    // A wall-clock date and time. Kept apart from QDateTime so that comparisons are made on the
    // clock reading itself, unaffected by time-zone rules (old dates carry odd local offsets).
    struct Reloj {
        QDate date;
        QTime time;
        bool bolVacia() const { return !date.isValid(); }
    };

    // The dates as wall-clock readings, empty for no date. They skip the time-zone work a QDateTime
    // in local time costs on every construction, for callers that only print or compare them.
    enum class Fecha { File, Exif, ExifModificacion, ExifOriginal, Nombre1, Nombre2, Takeout };
    Reloj fReloj(Fecha fecha) const;

    // The name rule: the first 8 decimal digits of the name read as YYYYMMDD (first) and as
    // DDMMYYYY (second); an invalid day, or fewer than 8 digits, gives an invalid QDate.
    static void fFechasNombre(QStringView strNombre, QDate& datNombre1, QDate& datNombre2);
    // True when the two readings, each cut to whole minutes, are at most an hour apart.
    static bool fDentroDeUnaHora(const Reloj& a, const Reloj& b);

private:
    static QDateTime fFecha(const Reloj& r);
    const Reloj& fExif() const
    {
        return m_datExifOriginal.bolVacia() ? m_datExifModificacion : m_datExifOriginal;
    }

    bool m_bolDatos = false;
    bool m_bolCoincideExif = false;
    bool m_bolCoincideNombre = false;
    bool m_bolNombreHecho = false;
    bool m_bolLegible = false;
    bool m_bolExifDeVideo = false;
    bool m_bolCoincideTakeout = false;
    QString m_strFilePath;
    QString m_strFilePathNew;
    QString m_strFileName;
    Reloj m_datFile;
    Reloj m_datExifModificacion;
    Reloj m_datExifOriginal;
    Reloj m_datTakeout;
    QDate m_datNombre1;
    QDate m_datNombre2;
};

} // namespace lumetra
