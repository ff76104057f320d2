// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/clsFile.h"

#include "dates/FileDates.h"

#include <QFile>
#include <string_view>

namespace lumetra {

namespace {

namespace dates = lumetra::dates;

// The window's types for a reading of the date layer; the empty value is the invalid date.
clsFile::Reloj fRelojDe(const lumetra::WallClock& c)
{
    // The date layer's empty value becomes an invalid QDate, which is what bolVacia() tests.
    if (c.empty())
        return {};
    return {QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second)};
}

// Keeps the day alone; dates read from a file name are stored without a time.
QDate fDia(const lumetra::WallClock& c)
{
    return c.empty() ? QDate() : QDate(c.year, c.month, c.day);
}

// The way back to the date layer's type, needed to reuse its comparison. An empty reading stays
// empty instead of passing on the parts of an invalid date.
lumetra::WallClock fCivil(const clsFile::Reloj& r)
{
    if (r.bolVacia())
        return {};
    int y = 0, m = 0, d = 0;
    r.date.getDate(&y, &m, &d);
    return {y, m, d, r.time.hour(), r.time.minute(), r.time.second()};
}

} // namespace

clsFile::clsFile()
{
    fReset();
}

// Run by the constructor and at the start of each load, so nothing of the previous file survives.
// Clearing m_bolNombreHecho matters as much as the texts: otherwise strFileName() would go on
// returning the old name.
void clsFile::fReset()
{
    m_bolDatos = false;
    m_bolCoincideExif = false;
    m_bolCoincideNombre = false;
    m_bolNombreHecho = false;
    m_bolLegible = false;
    m_bolExifDeVideo = false;
    m_bolCoincideTakeout = false;
    m_datTakeout = {};
    m_strFilePath.clear();
    m_strFilePathNew.clear();
    m_strFileName.clear();
    m_datFile = {};
    m_datExifModificacion = {};
    m_datExifOriginal = {};
    m_datNombre1 = {};
    m_datNombre2 = {};
}

QDateTime clsFile::fFechaVacia()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// Callers get the 1899 value for a missing date, never an invalid QDateTime.
QDateTime clsFile::fFecha(const Reloj& r)
{
    if (r.bolVacia())
        return fFechaVacia();
    return QDateTime(r.date, r.time);
}

clsFile::Reloj clsFile::fReloj(Fecha fecha) const
{
    switch (fecha) {
    case Fecha::File:
        return m_datFile;
    case Fecha::Exif:
        return fExif();
    case Fecha::ExifModificacion:
        return m_datExifModificacion;
    case Fecha::ExifOriginal:
        return m_datExifOriginal;
    case Fecha::Nombre1:
        // A name carries no time, so a valid day reads as midnight; an invalid one gives a wholly
        // empty reading.
        return m_datNombre1.isValid() ? Reloj {m_datNombre1, QTime(0, 0)} : Reloj {};
    case Fecha::Nombre2:
        return m_datNombre2.isValid() ? Reloj {m_datNombre2, QTime(0, 0)} : Reloj {};
    case Fecha::Takeout:
        return m_datTakeout;
    }
    return {};
}

QString clsFile::strFileName()
{
    if (!m_bolNombreHecho) {
        // Without a slash lastIndexOf gives -1, so mid(0) takes the whole text. "/fotos/a.jpg"
        // gives "a.jpg".
        m_strFileName = m_strFilePath.mid(m_strFilePath.lastIndexOf(QLatin1Char('/')) + 1);
        m_bolNombreHecho = true;
    }
    return m_strFileName;
}

void clsFile::fFechasNombre(QStringView strNombre, QDate& datNombre1, QDate& datNombre2)
{
    // Only ASCII digits count, and UTF-8 keeps them as they are.
    const QByteArray nombre = strNombre.toUtf8();
    const dates::NameDates fechas
        = dates::datesFromName(std::string_view(nombre.constData(), size_t(nombre.size())));
    datNombre1 = fDia(fechas.first);
    datNombre2 = fDia(fechas.second);
}

bool clsFile::fDentroDeUnaHora(const Reloj& a, const Reloj& b)
{
    return dates::withinAnHour(fCivil(a), fCivil(b));
}

// Takes over the date layer's analysis field by field, converting its types. When there is no data
// the object stays reset, with even the path empty, so callers should look at bolDatos() first.
void clsFile::fCargar(const QString& strPath)
{
    fReset();
    const dates::FileDates fechas = dates::analyseFile(QFile::encodeName(strPath).toStdString());
    if (!fechas.hasData)
        return;
    m_strFilePath = strPath;
    m_bolLegible = fechas.readable;
    m_bolExifDeVideo = fechas.exifOrigin == dates::ExifOrigin::video;
    m_datFile = fRelojDe(fechas.file);
    m_datExifModificacion = fRelojDe(fechas.exifModified);
    m_datExifOriginal = fRelojDe(fechas.exifOriginal);
    m_datNombre1 = fDia(fechas.name1);
    m_datNombre2 = fDia(fechas.name2);
    m_bolCoincideExif = fechas.matchesExif;
    m_bolCoincideNombre = fechas.matchesName;
    m_datTakeout = fRelojDe(fechas.takeout);
    m_bolCoincideTakeout = fechas.matchesTakeout;
    // Set last, once all the other fields are filled.
    m_bolDatos = true;
}

} // namespace lumetra
