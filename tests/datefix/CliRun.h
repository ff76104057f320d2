// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// lumetra-cli run as a user runs it, with a few variables added to the environment: its exit code
// (-1 when it did not end normally), the lines of its output and its errors.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace lumetra::test {

struct CliRun {
    int status = -1;
    QStringList lines;
    QString err;
};

// env: "NAME=value" entries.
inline CliRun cli(const QStringList& args, const QStringList& env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(LUMETRA_CLI), args);
    p.waitForFinished(60000);
    CliRun r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace lumetra::test
