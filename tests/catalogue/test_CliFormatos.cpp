// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-cli's photos of a root: JPG alone, or the phone and web formats too as the root's
// Lumetra.ini says (FORMATOS) or --formatos chooses, in every subcommand that reads a root's list.
#include "TestUtil.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumetra::test;

namespace {

struct Salida {
    int codigo;
    QStringList nombres; // file names of the paths printed, in order
};

Salida fCorrer(const QStringList& args)
{
    QProcess p;
    p.setProgram(QStringLiteral(LUMETRA_CLI));
    p.setArguments(args);
    p.start();
    p.waitForFinished(60000);
    Salida s {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, {}};
    for (const QByteArray& l : p.readAllStandardOutput().split('\n')) {
        const QByteArray t = l.trimmed();
        if (t.startsWith('/'))
            s.nombres << QFileInfo(QFile::decodeName(t)).fileName();
    }
    return s;
}

} // namespace

TEST(CliFormatos, RootListsFollowTheSettingOrTheOption)
{
    QTemporaryDir dir;
    const QString r = dir.path() + QLatin1Char('/');
    QByteArray dat;
    for (const char* n : {"a.jpg", "b.HEIC", "c.png", "d.webp", "e.jpeg"}) {
        writeFile(r + n, "x");
        dat += QFile::encodeName(r + n) + "\r\n2001/01/0" + QByteArray::number(dat.count('\n') / 3 + 1)
            + " 00:00:00\r\n 1 \r\n";
    }
    writeFile(r + "Lumetra.dat", dat);
    const QStringList todas {"a.jpg", "b.HEIC", "c.png", "d.webp", "e.jpeg"};
    struct Caso {
        const char* ini; // Lumetra.ini, or null for none
        QStringList opcion;
        QStringList esperadas;
    } casos[] = {
        {nullptr, {}, {"a.jpg"}},
        {"[GENERAL]\r\nFORMATOS=0\r\n", {}, {"a.jpg"}},
        {"[GENERAL]\r\nFORMATOS=1\r\n", {}, todas},
        {nullptr, {"--formatos", "todos"}, todas},
        {"[GENERAL]\r\nFORMATOS=1\r\n", {"--formatos", "jpg"}, {"a.jpg"}},
    };
    for (const Caso& c : casos) {
        QFile::remove(r + "Lumetra.ini");
        if (c.ini)
            writeFile(r + "Lumetra.ini", c.ini);
        const QString traza = QString::fromUtf8(c.ini ? c.ini : "(sin ini)") + c.opcion.join(' ');
        // No EXIF and no date in the names: conflictos prints every listed file.
        const Salida conflictos = fCorrer(QStringList {"conflictos"} + c.opcion + QStringList {r});
        EXPECT_EQ(conflictos.nombres, c.esperadas) << traza.toStdString();
        const Salida filtrar = fCorrer(QStringList {"filtrar", r, "--desde", "010100"} + c.opcion);
        EXPECT_EQ(filtrar.codigo, 0) << traza.toStdString();
        EXPECT_EQ(filtrar.nombres, c.esperadas) << traza.toStdString();
    }
    for (const QStringList& mala : {QStringList {"--formatos"}, QStringList {"--formatos", "png"}}) {
        EXPECT_EQ(fCorrer(QStringList {"conflictos"} + mala + QStringList {r}).codigo, 2);
        EXPECT_EQ(fCorrer(QStringList {"filtrar", r} + mala).codigo, 2);
        EXPECT_EQ(fCorrer(QStringList {"miniaturas"} + mala + QStringList {r}).codigo, 2);
    }
}
