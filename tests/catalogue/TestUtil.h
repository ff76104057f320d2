#pragma once
// Small helpers for the catalogue tests: files with given bytes and modification times.

#include "AsNobody.h"
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumetra::test {

inline void fEscribir(const QString& strRuta, const QByteArray& datos, const QDateTime& fecha = {})
{
    QDir().mkpath(QFileInfo(strRuta).absolutePath());
    QFile f(strRuta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(datos);
    f.flush(); // a later flush would move the time again
    if (fecha.isValid())
        f.setFileTime(fecha, QFileDevice::FileModificationTime);
    f.close();
}

inline QByteArray fLeer(const QString& strRuta)
{
    QFile f(strRuta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Permission bits do not stop root.
inline bool fSomosRoot()
{
    return ::geteuid() == 0;
}

// Makes a folder enterable by everyone (a QTemporaryDir is private to its owner).
inline void fAbrirATodos(const QString& strCarpeta, mode_t modo = 0777)
{
    ::chmod(QFile::encodeName(strCarpeta).constData(), modo);
}

} // namespace lumetra::test

// Readable failure messages for Qt texts.
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& s, std::ostream* os)
{
    *os << '"';
    for (char c : s) {
        if (c == '\r')
            *os << "\\r";
        else if (c == '\n')
            *os << "\\n";
        else
            *os << c;
    }
    *os << '"';
}
