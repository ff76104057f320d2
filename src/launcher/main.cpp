// SPDX-License-Identifier: GPL-3.0-or-later
// lumetra-abrir: starts Lumetra on a folder, the way a desktop's application menu or file manager
// starts programs. Given a folder it starts "lumetra ___FOLDER"; given a file, the tree it lies in
// (the nearest folder above it with a catalogue) with that file current; given nothing, or a file in
// no tree, it asks for the folder first, since an installed program's own folder is no catalogue.
#include "base/ProgramVersion.h"
#include "base/TextCodec.h"
#include "catalogue/RootChoice.h"
#include "catalogue/RootFiles.h"
#include "catalogue/mdlMain.h"
#include "launcher/FileRoot.h"
#include "launcher/LaunchEnvironment.h"
#include "platform/QtPlatform.h"
#include "platform/QtSpanish.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kHelp
    = "Uso: lumetra-abrir [CARPETA|ARCHIVO]\n"
      "Abre Lumetra sobre CARPETA (o sobre la carpeta de ARCHIVO). Sin nada, pregunta por la carpeta de\n"
      "las fotos, empezando por la última elegida. Si el formato de fecha corta del sistema no es\n"
      "día/mes/año con cuatro cifras, arranca Lumetra con LC_TIME=en_GB.UTF-8.\n"
      "\n"
      "      --help      muestra esta ayuda y termina\n"
      "      --version   muestra la versión y termina\n"
      "      --          termina las opciones: lo que sigue es la carpeta\n";

int fImprimir(std::string_view strTexto)
{
    const bool bolOk = std::fwrite(strTexto.data(), 1, strTexto.size(), stdout) == strTexto.size();
    if (std::fclose(stdout) == 0 && bolOk)
        return 0;
    std::fputs("lumetra-abrir: error de escritura en la salida estándar\n", stderr);
    return 2;
}

// A name's bytes for a message (a line break or a byte that is not UTF-8 escaped).
QString fEscapada(std::string_view strNombre)
{
    std::string s;
    lumetra::text::appendEscapedPath(s, strNombre);
    return QString::fromStdString(s);
}

// "lumetra-abrir: NAME: text" on standard error, one line.
int fError(const QString& strNombre, const QString& strTexto)
{
    QString strLinea = QStringLiteral("lumetra-abrir: ") + strNombre + QStringLiteral(": ") + strTexto;
    const QByteArray linea = strLinea.replace(QLatin1Char('\n'), QLatin1Char(' ')).toLocal8Bit() + '\n';
    std::fwrite(linea.constData(), 1, size_t(linea.size()), stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The options, then the one folder; "--" ends the options.
    bool bolOpciones = true;
    int intCarpeta = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (bolOpciones && a == "--") {
            bolOpciones = false;
        } else if (bolOpciones && a == "--help") {
            return fImprimir(kHelp);
        } else if (bolOpciones && a == "--version") {
            return fImprimir(lumetra::versionText("lumetra-abrir"));
        } else if (bolOpciones && a.starts_with('-') && a != "-") {
            return fError(fEscapada(a), QStringLiteral("opción desconocida (véase 'lumetra-abrir --help')"));
        } else if (intCarpeta != 0) {
            return fError(fEscapada(a), QStringLiteral("sobra (véase 'lumetra-abrir --help')"));
        } else {
            intCarpeta = i;
        }
    }
    // The folder given, or the tree of the file given; the folder browser only when there is neither.
    QString folder;
    QString strArchivo; // a file to show first
    if (intCarpeta > 0) {
        const QByteArray bytes(argv[intCarpeta]);
        const QString given = QFile::decodeName(bytes);
        // A name that is not UTF-8 would come back from the text as another folder's bytes.
        if (QFile::encodeName(given) != bytes)
            return fError(fEscapada(argv[intCarpeta]),
                QStringLiteral(
                    "el nombre no es UTF-8 válido; no se abre para no confundirlo con otra carpeta"));
        if (!QFileInfo::exists(given))
            return fError(fEscapada(argv[intCarpeta]), QStringLiteral("no existe"));
        if (QFileInfo(given).isDir()) {
            folder = given;
        } else {
            strArchivo = QFileInfo(given).absoluteFilePath();
            folder = lumetra::catalogueRootOf(strArchivo);
        }
    }
    // A folder to open needs no window, and so no display.
    std::unique_ptr<QCoreApplication> app;
    int intArgs = 1; // the command line is read: Qt takes none of it for an option of its own
    if (!folder.isEmpty())
        app = std::make_unique<QCoreApplication>(intArgs, argv);
    else
        app = std::make_unique<QApplication>(intArgs, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Lumetra"));
    lumetra::installQtSpanish();

    if (folder.isEmpty()) {
        // A file outside every tree asks for its tree's root, starting at the file's own folder.
        lumetra::QtPlatform platform;
        folder = platform.fElegirCarpetaDesde(QString::fromUtf8(lumetra::RootChoice::kTitle),
            strArchivo.isEmpty() ? lumetra::RootChoice::startFolder() : QFileInfo(strArchivo).absolutePath());
        if (folder.isEmpty())
            return 0;
        lumetra::RootChoice::rememberFolder(folder);
    }
    if (!strArchivo.isEmpty()) {
        // The window starts on the file, or its nearest neighbour by date; a tree walked for the first
        // time lists it, so it is the file itself. Where the settings cannot be written the window
        // starts where it would have.
        const QString root = lumetra::fRutaBarra(QFileInfo(folder).absoluteFilePath());
        QString row = lumetra::rowToShow(root, strArchivo);
        if (row.isEmpty() && strArchivo.startsWith(root) && !lumetra::hasCatalogue(root))
            row = strArchivo;
        if (!row.isEmpty())
            (void)lumetra::makeCurrent(root, row);
    }

    // The program installed beside the launcher, else the one on the PATH.
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/lumetra");
    if (!QFileInfo(program).isExecutable())
        program = QStringLiteral("lumetra");
    QProcess process;
    process.setProgram(program);
    process.setArguments({lumetra::rootArgument(folder)});
    process.setProcessEnvironment(lumetra::launchEnvironment(QProcessEnvironment::systemEnvironment()));
    if (!process.startDetached())
        return fError(program, process.errorString());
    return 0;
}
