// SPDX-License-Identifier: GPL-3.0-or-later
#include "launcher/LaunchEnvironment.h"

#include "catalogue/mdlMain.h"

#include <QFileInfo>
#include <QLocale>

namespace lumetra {

namespace {

// Works out the environment and folder argument with which a program is started. launchEnvironment
// asks shortDatePattern what the given environment yields and builds a changed copy only when that
// pattern fails the check.
constexpr const char* kCategorias[]
    = {"LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES", "LC_PAPER", "LC_NAME",
        "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};
constexpr const char* kFechaValida = "en_GB.UTF-8";

} // namespace

QString shortDatePattern(const QProcessEnvironment& env)
{
    QString name = env.value(QStringLiteral("LC_ALL"));
    if (name.isEmpty())
        name = env.value(QStringLiteral("LC_TIME"));
    if (name.isEmpty())
        name = env.value(QStringLiteral("LANG"));
    if (name.isEmpty())
        name = QStringLiteral("C");
    return QLocale(name).dateFormat(QLocale::ShortFormat);
}

QProcessEnvironment launchEnvironment(const QProcessEnvironment& env)
{
    if (fComprobarFormatoFecha(shortDatePattern(env)))
        return env;
    QProcessEnvironment out = env;
    const QString all = env.value(QStringLiteral("LC_ALL"));
    if (!all.isEmpty()) {
        out.remove(QStringLiteral("LC_ALL"));
        for (const char* c : kCategorias)
            out.insert(QString::fromLatin1(c), all);
    }
    // Goes in last because the loop above may have just set LC_TIME: LC_ALL=es_ES.UTF-8 becomes
    // twelve Spanish categories, then this one alone turns British.
    out.insert(QStringLiteral("LC_TIME"), QString::fromLatin1(kFechaValida));
    return out;
}

QString rootArgument(const QString& pathGiven)
{
    const QFileInfo info(pathGiven);
    // A path that is not an existing folder yields its parent: "/fotos/a.jpg" gives "___/fotos".
    return QStringLiteral("___") + (info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

} // namespace lumetra
