// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/MediaKinds.h"

namespace lumetra {

QString fExtensiones(int pintIndice, bool pbolFormatos)
{
    const QString strFotos = QString::fromLatin1(pbolFormatos ? kSetFotosFormatos : kSetFotos);
    switch (pintIndice) {
    case 0:
        return strFotos;
    case 1:
        return QString::fromLatin1(kSetVideos);
    case 2:
        return strFotos + QLatin1Char(' ') + QString::fromLatin1(kSetVideos);
    default:
        return {};
    }
}

// The extension of the last path component, without the dot; empty when it has none.
static QStringView fExtension(QStringView pstrRuta)
{
    const qsizetype intBarra = pstrRuta.lastIndexOf(QLatin1Char('/'));
    const QStringView nombre = pstrRuta.mid(intBarra + 1);
    const qsizetype intPunto = nombre.lastIndexOf(QLatin1Char('.'));
    if (intPunto < 0)
        return {};
    return nombre.mid(intPunto + 1);
}

// Upper-casing is ASCII only, as in an 8-bit code page: every set holds ASCII keys, and a
// non-ASCII letter must not turn into one (Unicode maps "ı" to "I").
QString fClaveExtension(QStringView pstrRuta)
{
    const QStringView ext = fExtension(pstrRuta);
    QString strClave;
    strClave.reserve(ext.size() + 2);
    strClave += QLatin1Char('/');
    for (QChar c : ext)
        strClave += (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
    strClave += QLatin1Char('/');
    return strClave;
}

bool fEnConjunto(QStringView pstrRuta, QStringView pstrConjunto)
{
    const QStringView ext = fExtension(pstrRuta);
    // Every key in the sets is short; anything longer cannot occur in them.
    if (ext.size() > pstrConjunto.size())
        return false;
    return pstrConjunto.contains(fClaveExtension(pstrRuta));
}

bool fEsVideo(const QString& pstrRuta)
{
    return fEnConjunto(pstrRuta, QString::fromLatin1(kSetVideos));
}

bool fEsHeif(QStringView pstrRuta)
{
    return fEnConjunto(pstrRuta, u"/HEIC/HEIF/");
}

} // namespace lumetra
