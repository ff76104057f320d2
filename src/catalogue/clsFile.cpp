#include "clsFile.h"

#include "mdlExif.h"

#include "FileIo.h"

#include <QFile>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace {

// Interpreted EXIF dates arrive as an ExifDateTime; anything else (or a day that is not a real one)
// is no date.
clsFile::Reloj fRelojExif(const std::optional<mdlExif::ExifDateTime>& valor)
{
    if (!valor)
        return {};
    const mdlExif::ExifDateTime* p = &*valor;
    if (p->year < 100 || p->year > 9999)
        return {};
    const QDate date(p->year, p->month, p->day);
    const QTime time(p->hour, p->minute, p->second);
    if (!date.isValid() || !time.isValid())
        return {};
    return {date, time};
}

// Day/month/year from two-digit day and month and a four-digit year, years 100 to 9999.
QDate fDia(int intDia, int intMes, int intAno)
{
    if (intAno < 100)
        return {};
    return QDate::isValid(intAno, intMes, intDia) ? QDate(intAno, intMes, intDia) : QDate();
}

// The local wall-clock reading of a file time.
clsFile::Reloj fRelojLocal(time_t t)
{
    struct tm tmLocal { };
    if (!localtime_r(&t, &tmLocal))
        return {};
    return {QDate(tmLocal.tm_year + 1900, tmLocal.tm_mon + 1, tmLocal.tm_mday),
        QTime(tmLocal.tm_hour, tmLocal.tm_min, tmLocal.tm_sec == 60 ? 59 : tmLocal.tm_sec)};
}

} // namespace

clsFile::clsFile()
{
    fReset();
}

void clsFile::fReset()
{
    m_bolDatos = false;
    m_bolCoincideExif = false;
    m_bolCoincideNombre = false;
    m_bolNombreHecho = false;
    m_bolLegible = false;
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
        return m_datNombre1.isValid() ? Reloj {m_datNombre1, QTime(0, 0)} : Reloj {};
    case Fecha::Nombre2:
        return m_datNombre2.isValid() ? Reloj {m_datNombre2, QTime(0, 0)} : Reloj {};
    }
    return {};
}

QString clsFile::strFileName()
{
    if (!m_bolNombreHecho) {
        m_strFileName = m_strFilePath.mid(m_strFilePath.lastIndexOf(QLatin1Char('/')) + 1);
        m_bolNombreHecho = true;
    }
    return m_strFileName;
}

void clsFile::fFechasNombre(QStringView strNombre, QDate& datNombre1, QDate& datNombre2)
{
    datNombre1 = {};
    datNombre2 = {};
    int d[8];
    int n = 0;
    for (const QChar c : strNombre) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            d[n++] = u - u'0';
            if (n == 8)
                break;
        }
    }
    if (n < 8)
        return;
    const auto dos = [&](int i) { return d[i] * 10 + d[i + 1]; };
    const auto cuatro = [&](int i) { return dos(i) * 100 + dos(i + 2); };
    datNombre1 = fDia(dos(6), dos(4), cuatro(0));
    datNombre2 = fDia(dos(0), dos(2), cuatro(4));
}

bool clsFile::fDentroDeUnaHora(const Reloj& a, const Reloj& b)
{
    if (a.bolVacia() || b.bolVacia())
        return false;
    // Wall-clock difference, as the date type subtracts: whole days plus minutes of the day.
    const qint64 intDias = b.date.toJulianDay() - a.date.toJulianDay();
    const qint64 intMinutos
        = intDias * 1440 + (b.time.hour() * 60 + b.time.minute()) - (a.time.hour() * 60 + a.time.minute());
    return intMinutos >= -60 && intMinutos <= 60;
}

void clsFile::fCargar(const QString& strPath)
{
    fReset();
    const QByteArray ruta = QFile::encodeName(strPath);
    if (ruta.isEmpty())
        return;
    // One open and its fstat tell whether the file exists, when it was modified, and hand the EXIF
    // reader a file it need not look up again. A file that exists but cannot be opened still has a
    // date, so stat answers for it. The open never blocks and takes regular files only.
    struct stat st { };
    lumetra::Result<lumetra::UniqueFd> fd
        = lumetra::fileio::openRegular(ruta.toStdString(), lumetra::fileio::Links::Follow, O_NOCTTY, &st);
    if (!fd) {
        const int e = fd.error().errnum;
        if ((e != EACCES && e != EPERM) || ::stat(ruta.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
    }
    m_strFilePath = strPath;
    m_bolLegible = fd.ok();
    m_datFile = fRelojLocal(st.st_mtime);

    if (fd) {
        const mdlExif::ExifDates fechas
            = mdlExif::fLoadExifDates(fd->get(), static_cast<uint64_t>(st.st_size));
        if (fechas.bolTags) {
            m_datExifModificacion = fRelojExif(fechas.DateTime);
            m_datExifOriginal = fRelojExif(fechas.DateTimeOriginal);
        }
    }

    // The name rule reads the name in place; strFileName keeps its copy for whoever asks for it.
    const QStringView strNombre
        = QStringView(m_strFilePath).mid(m_strFilePath.lastIndexOf(QLatin1Char('/')) + 1);
    fFechasNombre(strNombre, m_datNombre1, m_datNombre2);

    m_bolCoincideExif = fDentroDeUnaHora(m_datFile, fExif());
    const QDate dia = m_datFile.date;
    m_bolCoincideNombre = dia.isValid()
        && ((m_datNombre1.isValid() && dia == m_datNombre1)
            || (m_datNombre2.isValid() && dia == m_datNombre2));
    m_bolDatos = true;
}
