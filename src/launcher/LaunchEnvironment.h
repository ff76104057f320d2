// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What lumetra-abrir changes in the program's environment so that the program's natural users can start
// it: Lumetra insists on a day/month/four-digit-year short date, which Spanish and many other locales do
// not give; those users get LC_TIME=en_GB.UTF-8 (dd/MM/yyyy) and keep everything else of their own.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace lumetra {

// The short-date pattern Qt would report to a program started with this environment (LC_ALL, else
// LC_TIME, else LANG, else C).
QString shortDatePattern(const QProcessEnvironment& env);

// The environment to start the program with: the same one when its pattern passes the program's
// check; otherwise LC_TIME=en_GB.UTF-8, and LC_ALL, which would override it, replaced by its value in
// every other LC_* category.
QProcessEnvironment launchEnvironment(const QProcessEnvironment& env);

// The root argument: "___" + the folder, or + the folder of a file.
QString rootArgument(const QString& pathGiven);

} // namespace lumetra
