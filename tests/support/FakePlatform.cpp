// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakePlatform.h"

#include <gtest/gtest.h>

namespace lumetra::test {

// Stands in for the desktop in tests: requests are written to `registro`, and answers come from
// two queues filled beforehand. Message boxes take theirs from m_respuestas; input boxes and
// folder choosers share m_textos, so texts must be queued in the order the program will ask. An
// empty queue makes the test fail without stopping it, except for plain notices while
// bolAceptarAvisos is set.
QString fNombreIcono(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        return QStringLiteral("None");
    case MsgIcon::Critical:
        return QStringLiteral("Critical");
    case MsgIcon::Exclamation:
        return QStringLiteral("Exclamation");
    case MsgIcon::Information:
        return QStringLiteral("Information");
    case MsgIcon::Question:
        return QStringLiteral("Question");
    }
    return {};
}

static QString fNombreBotones(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok:
        return QStringLiteral("Ok");
    case MsgButtons::OkCancel:
        return QStringLiteral("OkCancel");
    case MsgButtons::YesNo:
        return QStringLiteral("YesNo");
    case MsgButtons::OkRenombrar:
        return QStringLiteral("OkRenombrar");
    }
    return {};
}

// Counts by the prefix that fMsgBox writes, so the two must change together, and clearing
// `registro` resets the count.
int FakePlatform::fMensajes() const
{
    int n = 0;
    for (const QString& s : registro)
        n += s.startsWith(QLatin1String("MsgBox[")) ? 1 : 0;
    return n;
}

MsgResult FakePlatform::fMsgBox(const QString& strTexto, MsgIcon icon, MsgButtons buttons,
    MsgResult defaultButton, const QString& strTitulo)
{
    QString linea = QStringLiteral("MsgBox[%1,%2]").arg(fNombreIcono(icon), fNombreBotones(buttons));
    if (!strTitulo.isEmpty())
        linea += QStringLiteral("{%1}").arg(strTitulo);
    registro << linea + QLatin1Char(' ') + strTexto;
    // Runs after the box is logged and before the queue is read, so the callback finds the line in
    // `registro` and can still queue the answer.
    if (alMostrarMensaje)
        alMostrarMensaje(strTexto);
    if (!m_respuestas.empty()) {
        MsgResult r = m_respuestas.front();
        m_respuestas.pop_front();
        return r;
    }
    // Reached only with an empty queue: a queued answer is used up by the next box, even one with
    // just OK.
    if ((buttons == MsgButtons::Ok || buttons == MsgButtons::OkRenombrar) && bolAceptarAvisos)
        return MsgResult::Ok;
    ADD_FAILURE() << "unexpected question: " << linea.toStdString() << ' ' << strTexto.toStdString();
    return defaultButton;
}

QString FakePlatform::fInputBox(
    const QString& strPregunta, const QString& strTitulo, const QString& strDefecto)
{
    registro << QStringLiteral("InputBox{%1} %2 [%3]").arg(strTitulo, strPregunta, strDefecto);
    if (!m_textos.empty()) {
        QString s = m_textos.front();
        m_textos.pop_front();
        return s;
    }
    // strDefecto is only logged; with no text queued the caller gets an empty string.
    ADD_FAILURE() << "unexpected input box: " << strPregunta.toStdString();
    return {};
}

QString FakePlatform::fElegirCarpeta(const QString& strTitulo)
{
    registro << QStringLiteral("ElegirCarpeta %1").arg(strTitulo);
    if (!m_textos.empty()) {
        QString s = m_textos.front();
        m_textos.pop_front();
        return s;
    }
    ADD_FAILURE() << "unexpected folder browser: " << strTitulo.toStdString();
    return {};
}

QString FakePlatform::fElegirCarpetaDesde(const QString& strTitulo, const QString& strInicio)
{
    const QString s = fElegirCarpeta(strTitulo);
    // Extends the line fElegirCarpeta has just added, which must still be the last one.
    registro.last() += QStringLiteral(" [%1]").arg(strInicio);
    return s;
}

void FakePlatform::fAbrir(const QString& strRuta)
{
    registro << QStringLiteral("Abrir %1").arg(strRuta);
}

bool FakePlatform::fMostrarEnCarpeta(const QString& strArchivo)
{
    registro << QStringLiteral("MostrarEnCarpeta %1%2")
                    .arg(strArchivo, bolGestorArchivos ? QString() : QStringLiteral(" (sin respuesta)"));
    return bolGestorArchivos;
}

} // namespace lumetra::test
