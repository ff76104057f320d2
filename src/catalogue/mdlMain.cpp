// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/mdlMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

QString fRutaBarra(const QString& pstrRuta)
{
    if (pstrRuta.endsWith(QLatin1Char('/')))
        return pstrRuta;
    return pstrRuta + QLatin1Char('/');
}

QString fElegirRaiz(const QStringList& pArgumentos, const QString& pstrCarpetaPrograma)
{
    const QString strLinea = pArgumentos.join(QLatin1Char(' '));
    const QString strRuta = strLinea.startsWith(QLatin1String("___")) ? strLinea.mid(3) : pstrCarpetaPrograma;
    // Nothing after the underscores is no root at all, not "/".
    if (strRuta.isEmpty())
        return QString();
    // Made absolute against the current folder, lexically: the catalogue's paths must hold from any
    // folder, and a link on the way stays as the user wrote it.
    return fRutaBarra(QDir::cleanPath(QDir::current().absoluteFilePath(strRuta)));
}

bool fCarpetaValida(const QString& pstrRuta)
{
    return !pstrRuta.isEmpty() && QFileInfo(pstrRuta).isDir();
}

bool fComprobarFormatoFecha(const QString& pstrPatron)
{
    return pstrPatron.toUpper() == QLatin1String("DD/MM/YYYY");
}

bool fPermisoEscritura(const QString& pstrRuta)
{
    const QByteArray carpeta = QFile::encodeName(fRutaBarra(pstrRuta));
    // O_EXCL: a file of that name that is already there belongs to someone; try another name
    // rather than truncating and deleting it.
    for (int intIntento = 0; intIntento < 100; ++intIntento) {
        QByteArray nombre = carpeta + "prueba_escritura";
        if (intIntento > 0)
            nombre += '_' + QByteArray::number(static_cast<qint64>(getpid())) + '_'
                + QByteArray::number(intIntento);
        nombre += ".txt";
        const int fd = ::open(nombre.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(nombre.constData());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace lumetra
