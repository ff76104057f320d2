// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program takes its root from when no "___" names one. A copy of the program placed in a
// photo tree takes its own folder; an installed one (in its install bindir, or in a folder the user
// cannot write) would take /usr/bin or the like, so it asks for the folder instead, with the
// launcher's folder browser, beginning where the user chose last.

#include <QString>
#include <QStringList>

namespace lumetra {

class RootChoice {
public:
    // The folder browser's title, the launcher's and the program's.
    static const char* const kTitle;

    // True when the command line names no root and the program's folder is no catalogue's: it is
    // pstrCarpetaInstalada (compiled in; empty for none) or cannot be written.
    static bool mustAsk(const QStringList& pArgumentos, const QString& pstrCarpetaPrograma,
        const QString& pstrCarpetaInstalada);

    // The folder chosen last, kept in the user's configuration folder; empty when none was.
    static QString lastFolder();
    static bool rememberFolder(const QString& pstrCarpeta);
    // Where the browser begins: the folder chosen last while it is one, else the home folder.
    static QString startFolder();
};

} // namespace lumetra
