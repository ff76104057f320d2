// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestUtil.h"
#include "catalogue/ErrorText.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/mdlMain.h"
#include "support/SmallTmpfs.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace lumetra;
using namespace lumetra::test;
using lumetra::test::SmallTmpfs;

namespace {

// Runs the folder walk over real temporary trees and checks the catalogue it writes, the folders
// it visits, the names it leaves out and the errors it reports. fEscanear gathers the observer's
// callbacks and the output file into one Resultado, while fEsperado builds the expected bytes with
// a separate recursive walk. Where permission bits matter and root would pass them, the walk runs
// in a child process as "nobody". Memory changed in that child does not come back, so its results
// return through files and the exit code.
struct Resultado {
    bool ok = false;
    QByteArray salida;
    QStringList errores;
    QStringList carpetas;
    QList<QByteArray> omitidos;
};

// p is a copy, so setting outputFile here leaves the fixture's own parameters alone. The output is
// read back even after a failed walk, which lets a test see whether an earlier file survived.
Resultado fEscanear(WalkParams p, const QString& strSalida)
{
    Resultado r;
    p.outputFile = strSalida;
    WalkObserver d;
    d.onError = [&](const SysError& e) { r.errores << fTextoError(e); };
    d.onFolder = [&](const QString& s) { r.carpetas << s; };
    d.onOmitted = [&](const QByteArray& ruta) { r.omitidos << ruta; };
    r.ok = bool(fEjecutarBusqueda(p, d));
    r.salida = readFile(strSalida);
    return r;
}

// The expected walk, written independently: QDir without sorting lists in the file system's order.
void fEsperado(const QString& strCarpeta, QByteArray& salida)
{
    const QString strBase = fRutaBarra(strCarpeta);
    QDir dir(strCarpeta);
    // The files of a folder come first and its subfolders after them, each entered in full before
    // the next. Hidden and System keep in names such as .oculto, which a plain Files filter would
    // drop.
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        salida += QFile::encodeName(strBase + fi.fileName()) + "\r\n";
        salida += fi.lastModified().toString("yyyy/MM/dd HH:mm:ss").toLatin1() + "\r\n";
        // The size has a blank on both sides: 5 bytes give " 5 ".
        salida += ' ' + QByteArray::number(fi.size()) + " \r\n";
    }
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted))
        fEsperado(strBase + sub, salida);
}

// Members are initialised in the order they are declared, so the two temporary folders must stay
// above raiz, salida and p, which are built from them. The output has a folder of its own; inside
// the walked tree the catalogue could list itself.
class FolderScan : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QTemporaryDir dirSalida;
    QString raiz = fRutaBarra(dir.path());
    QString salida = dirSalida.filePath("Lumetra.dat");
    WalkParams p = [this] {
        WalkParams q;
        q.folder = raiz;
        return q;
    }();
};

} // namespace

TEST_F(FolderScan, OrdenYFormatoDelCatalogo)
{
    const QDateTime fecha(QDate(2009, 7, 15), QTime(18, 30, 5));
    writeFile(raiz + "raiz.jpg", "12345", fecha);
    writeFile(raiz + "vacio.txt", "", fecha.addYears(-30));
    // 200 days after 15 July is 31 January 2010, and the file below it goes back 180 days to
    // January 2009. In a zone with summer time the tree thus mixes both offsets.
    writeFile(raiz + "b/uno.jpg", QByteArray(1600, 'x'), fecha.addDays(200));
    writeFile(raiz + "b/c/dos.mp4", "x", fecha.addSecs(-86400 * 180));
    // One second before 1970 in local time. In UTC this is the time_t value -1, which has to come
    // out as a date like any other.
    writeFile(raiz + "b/c/d/tres.JPG", "x", QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59)));
    writeFile(raiz + "a/cuatro.avi", "xy", fecha);
    writeFile(raiz + "a/.oculto", "xy", fecha);
    QDir().mkpath(raiz + "vacia");

    const Resultado r = fEscanear(p, salida);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.errores.isEmpty()) << r.errores.join('\n').toStdString();
    QByteArray esperado;
    fEsperado(dir.path(), esperado);
    // The comparison includes the order of the records: both walks take names as the file system
    // gives them, so sorting in either one would break it.
    EXPECT_EQ(r.salida, esperado);
    // A literal record, so that the format is also checked against something that fEsperado did
    // not compute.
    EXPECT_TRUE(r.salida.contains(QFile::encodeName(raiz) + "raiz.jpg\r\n2009/07/15 18:30:05\r\n 5 \r\n"));
    // The six are the root, a, b, b/c, b/c/d and vacia.
    EXPECT_EQ(r.carpetas.size(), 6); // every folder, the empty one too
    EXPECT_EQ(r.carpetas.first(), raiz);
    EXPECT_TRUE(r.carpetas.contains(raiz + "vacia"));

    // On a worker thread the bytes are the same.
    Resultado h;
    // h is written by the worker and read here only after join, so it needs no lock.
    std::thread hilo([&] { h = fEscanear(p, dirSalida.filePath("hilo.dat")); });
    hilo.join();
    EXPECT_EQ(h.salida, r.salida);
}

TEST_F(FolderScan, FechasLocalesEnVariasZonas)
{
    // Some of these lie at clock changes. 1711846799 and 1711846800 are one second apart, yet in
    // Madrid they read 01:59:59 and 03:00:00 on 2024/03/31.
    const time_t instantes[] = {0, 1234567890, 1711846799, 1711846800, 1729990800, 1730000000, -86400 * 365,
        2000000000, 1712414000, 1743260400};
    int n = 0;
    for (time_t t : instantes) {
        const QString strArchivo = raiz + QString("f%1.jpg").arg(n++);
        writeFile(strArchivo, "x");
        // The first entry is the access time and the second the modification time, the one the
        // catalogue shows. Setting epoch seconds directly avoids a conversion from local time,
        // which is ambiguous in the hour that repeats in autumn.
        const struct timespec ts[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(strArchivo).constData(), ts, 0), 0);
    }
    const QByteArray tzAntes = qgetenv("TZ");
    for (const char* zona :
        {"Europe/Madrid", "Asia/Kolkata", "Australia/Lord_Howe", "America/St_Johns", "UTC"}) {
        // tzset must follow the change of TZ, because localtime_r is not required to look at the
        // variable again by itself.
        qputenv("TZ", zona);
        ::tzset();
        const Resultado r = fEscanear(p, salida);
        QByteArray esperado;
        for (const QFileInfo& fi : QDir(dir.path()).entryInfoList(QDir::Files, QDir::Unsorted)) {
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(fi.filePath()).constData(), &st), 0);
            const time_t t = st.st_mtime;
            struct tm tm;
            char b[32];
            ::localtime_r(&t, &tm);
            // The expected text comes from the C library rather than from Qt, and is computed
            // under the same zone as the walk.
            std::strftime(b, sizeof b, "%Y/%m/%d %H:%M:%S", &tm);
            esperado += QFile::encodeName(fi.filePath()).replace("//", "/") + "\r\n" + b + "\r\n 1 \r\n";
        }
        EXPECT_EQ(r.salida, esperado) << zona;
    }
    // A null array means that TZ was not set at all, which differs from set but empty. The zone is
    // put back because other tests may run in this same process.
    if (tzAntes.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", tzAntes);
    ::tzset();
}

TEST_F(FolderScan, NombresRarosYEnlaces)
{
    writeFile(raiz + "con espacio y ñ á.jpg", "x");
    writeFile(raiz + "ok/a.jpg", "x");
    ASSERT_TRUE(QDir().mkpath(raiz + "otra"));
    writeFile(raiz + "otra/b.jpg", "x");
    const QByteArray r8 = QFile::encodeName(raiz);
    // Names the three-line format cannot hold.
    for (const QByteArray& nombre :
        {QByteArray("salto\nde linea.jpg"), QByteArray("cr\r.jpg"), QByteArray("mal\xff.jpg")}) {
        // Created with raw bytes, since a QString would not carry the invalid \xff through to the
        // file name.
        const int fd = ::open((r8 + nombre).constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ASSERT_EQ(::mkdir((r8 + "dir\xfe").constData(), 0755), 0);
    // A file with a good name inside a folder with a bad one: it must not be listed either, as its
    // full path would hold the bad byte.
    const int fdDentro = ::open((r8 + "dir\xfe/dentro.jpg").constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fdDentro, 0);
    ::close(fdDentro);
    // A loop back to the root, a link to a sibling folder, a link to a file, a dangling link.
    ASSERT_EQ(::symlink("..", (r8 + "ok/bucle").constData()), 0);
    // Folder links are followed, so otra/b.jpg is expected twice, once under each path. The loop
    // back to the root adds no entries.
    ASSERT_EQ(::symlink("../otra", (r8 + "ok/aotra").constData()), 0);
    ASSERT_EQ(::symlink("a.jpg", (r8 + "ok/enlace.jpg").constData()), 0);
    ASSERT_EQ(::symlink("no_existe", (r8 + "ok/roto.jpg").constData()), 0);

    const Resultado r = fEscanear(p, salida);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.errores.isEmpty()) << r.errores.join('\n').toStdString();
    QStringList rutas;
    const QList<QByteArray> lineas = r.salida.split('\n');
    // A record takes three lines, so every third one is a path, and chopped(1) removes its \r. The
    // split leaves an empty last item: six records give 19 items, and i stops at 15.
    for (qsizetype i = 0; i + 1 < lineas.size(); i += 3)
        rutas << QString::fromUtf8(lineas[i].chopped(1));
    rutas.sort();
    EXPECT_EQ(rutas,
        (QStringList {raiz + "con espacio y ñ á.jpg", raiz + "ok/a.jpg", raiz + "ok/aotra/b.jpg",
            raiz + "ok/enlace.jpg", raiz + "ok/roto.jpg", raiz + "otra/b.jpg"}));
    EXPECT_TRUE(r.salida.isValidUtf8());
    // Each name left out is reported, its folder's contents not.
    QList<QByteArray> omitidos = r.omitidos;
    std::sort(omitidos.begin(), omitidos.end());
    EXPECT_EQ(omitidos,
        (QList<QByteArray> {
            r8 + "cr\r.jpg", r8 + "dir\xfe", r8 + "mal\xff.jpg", r8 + "salto\nde linea.jpg"}));
    // Carriage return becomes \r, the backslash is doubled, the valid ñ stays, and the stray byte
    // 0xFE and the control byte 0x01 turn into hexadecimal.
    EXPECT_EQ(fRutaEscapada(r8 + "cr\r\\ñ\xfe\x01.jpg"), raiz + "cr\\r\\\\ñ\\xFE\\x01.jpg");
}

TEST_F(FolderScan, RaizQueFalta)
{
    // Each error text starts with the errno number, here the Linux values: 2 is ENOENT, 20 is
    // ENOTDIR and 40 is ELOOP.
    struct Caso {
        QString ruta;
        const char* error;
    } casos[] = {{raiz + "no_existe/", "2: "}, {raiz + "archivo.txt", "20: "}, {raiz + "bucle/", "40: "}};
    writeFile(raiz + "archivo.txt", "x");
    // The link points to itself, so resolving it can never end and the system gives up with ELOOP.
    ASSERT_EQ(::symlink("bucle", QFile::encodeName(raiz + "bucle").constData()), 0);
    for (const Caso& c : casos) {
        p.folder = c.ruta;
        const Resultado r = fEscanear(p, salida);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.errores.size(), 1);
        EXPECT_TRUE(r.errores[0].startsWith(c.error)) << r.errores[0].toStdString();
        // The path is reported exactly as it was passed in, final slash included.
        EXPECT_TRUE(r.errores[0].endsWith("\r\n" + c.ruta)) << r.errores[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(salida)); // nothing to list: the output is not made
    }
    // An output that was there stays as it was.
    writeFile(salida, "anterior");
    for (const Caso& c : casos) {
        p.folder = c.ruta;
        EXPECT_EQ(fEscanear(p, salida).salida, "anterior");
    }
    // Without messages nothing is reported, the result still says it failed.
    p.messages = false;
    EXPECT_FALSE(fEscanear(p, salida).ok);
    EXPECT_TRUE(fEscanear(p, salida).errores.isEmpty());
    // An output file that cannot be created is reported too.
    p.messages = true;
    p.folder = raiz;
    EXPECT_FALSE(fEscanear(p, raiz + "no_existe/x.dat").ok);
}

TEST_F(FolderScan, OtrosParametros)
{
    writeFile(raiz + "a.jpg", "123");
    writeFile(raiz + "b.jp", "1");
    writeFile(raiz + "c.png", "1");
    writeFile(raiz + "sin", "1");
    writeFile(raiz + "sub/d.JPG", "1");

    p.extensions = "JPG";
    p.dates = false;
    p.subfolders = false;
    p.fullPaths = false;
    QList<QVariant> col;
    EXPECT_TRUE(fEjecutarBusqueda(p, {}, &col));
    QStringList nombres;
    // With dates off each file adds two items to the list, its name and a 64-bit integer, hence
    // the step of 2.
    for (qsizetype i = 0; i < col.size(); i += 2) {
        nombres << col[i].toString();
        EXPECT_EQ(col[i + 1].typeId(), QMetaType::LongLong);
    }
    nombres.sort();
    // A plain substring test: "JP" and "" (no extension) are inside "JPG".
    EXPECT_EQ(nombres, (QStringList {"a.jpg", "b.jp", "sin"}));

    // With files off the list has one item for each folder, the root first. The JPG filter set
    // above does not apply to folder names.
    p.files = false;
    p.subfolders = true;
    p.fullPaths = true;
    col.clear();
    EXPECT_TRUE(fEjecutarBusqueda(p, {}, &col));
    EXPECT_EQ(col, (QList<QVariant> {raiz, raiz + "sub"}));
    p.fullPaths = false;
    col.clear();
    EXPECT_TRUE(fEjecutarBusqueda(p, {}, &col));
    // Without full paths the root shrinks to its last segment: /tmp/abc would give abc.
    EXPECT_EQ(col, (QList<QVariant> {dir.path().section('/', -1), "sub"}));
}

TEST_F(FolderScan, SubcarpetaIlegibleEnLoHondo)
{
    writeFile(raiz + "a.jpg", "1");
    writeFile(raiz + "x/y/z/prohibida/secreto.jpg", "1");
    writeFile(raiz + "x/y/z/prohibida/mas/hondo.jpg", "1");
    writeFile(raiz + "x/y/z/visible.jpg", "1");
    writeFile(raiz + "x/y/w/otra.jpg", "1");
    ::chmod(QFile::encodeName(raiz + "x/y/z/prohibida").constData(), 0);

    // Permission bits do not stop root: then the walk runs in a child process as "nobody".
    Resultado r;
    if (!fSomosRoot()) {
        r = fEscanear(p, salida);
    } else {
        fAbrirATodos(dir.path());
        fAbrirATodos(dirSalida.path());
        // The temporary folders are private to their owner, so each one on the way has to be
        // opened for "nobody". As root the iterator enters prohibida too and opens mas, but the
        // mode 0 of prohibida still shuts off all below it.
        QDirIterator it(dir.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString s = it.next();
            if (!s.endsWith("prohibida"))
                fAbrirATodos(s, 0755);
        }
        const QString strErrores = dirSalida.filePath("errores.txt");
        // The exit code carries ok as 1 or 0, which leaves negative values to mean that the child
        // itself failed.
        const int intOk = test::asNobody([&] {
            const Resultado h = fEscanear(p, salida);
            writeFile(strErrores, h.errores.join('|').toUtf8());
            return h.ok ? 1 : 0;
        });
        ASSERT_GE(intOk, 0) << "the child could not run the walk";
        r.ok = intOk == 1;
        r.salida = readFile(salida);
        r.errores = QString::fromUtf8(readFile(strErrores)).split('|', Qt::SkipEmptyParts);
    }
    ::chmod(QFile::encodeName(raiz + "x/y/z/prohibida").constData(), 0755);
    EXPECT_FALSE(r.ok); // a folder was skipped: the listing is written, but not complete
    EXPECT_EQ(r.errores, QStringList {"13: Permission denied\r\n" + raiz + "x/y/z/prohibida"});
    EXPECT_TRUE(r.salida.contains("/a.jpg\r\n"));
    EXPECT_TRUE(r.salida.contains("/x/y/z/visible.jpg\r\n"));
    EXPECT_TRUE(r.salida.contains("/x/y/w/otra.jpg\r\n"));
    EXPECT_FALSE(r.salida.contains("secreto"));
    EXPECT_FALSE(r.salida.contains("hondo"));
    // Three files were reachable, a.jpg, visible.jpg and otra.jpg, at three lines each.
    EXPECT_EQ(r.salida.count("\r\n"), 9);
}

// Files that vanish between the listing of their folder and their stat (a download, a camera
// import) are no error, and the rest of the folder and its subfolders are still walked.
TEST_F(FolderScan, ArchivosQueDesaparecenDuranteElRecorrido)
{
    const QByteArray r8 = QFile::encodeName(raiz);
    for (int i = 0; i < 50; ++i)
        writeFile(raiz + QString("se_va_%1.jpg").arg(i), "x");
    for (int i = 0; i < 5; ++i)
        writeFile(raiz + QString("sub%1/queda.jpg").arg(i), "x");
    // The first name left out deletes the others while the folder is being read.
    for (int i = 0; i < 10; ++i)
        ::close(::open((r8 + "malo\n" + QByteArray::number(i)).constData(), O_CREAT | O_WRONLY, 0644));
    Resultado r;
    p.outputFile = salida;
    WalkObserver d;
    d.onError = [&](const SysError& e) { r.errores << fTextoError(e); };
    // It runs for each of the ten bad names. After the first call the files are already gone, and
    // removing them again simply fails without effect.
    d.onOmitted = [&](const QByteArray&) {
        for (int i = 0; i < 50; ++i)
            QFile::remove(raiz + QString("se_va_%1.jpg").arg(i));
    };
    EXPECT_TRUE(bool(fEjecutarBusqueda(p, d)));
    EXPECT_TRUE(r.errores.isEmpty()) << r.errores.join('|').toStdString();
    const QByteArray listado = readFile(salida);
    // Only the subfolder files are counted. How many se_va files were written before they vanished
    // depends on the directory order, so the test does not ask.
    EXPECT_EQ(listado.count("/queda.jpg\r\n"), 5);
}

// An entry that cannot be examined is reported with its path and skipped alone.
TEST_F(FolderScan, EntradaIlegibleSeSaltaSola)
{
    writeFile(raiz + "a.jpg", "1");
    writeFile(raiz + "cerrada/x.jpg", "1");
    // A sibling folder that must still be listed whatever happens in cerrada.
    writeFile(raiz + "z/despues.jpg", "1");
    // Readable but not searchable: the names are listed, none of them can be examined.
    ::chmod(QFile::encodeName(raiz + "cerrada").constData(), 0444);
    fAbrirATodos(dir.path());
    fAbrirATodos(dirSalida.path());
    fAbrirATodos(raiz + "z", 0755);
    const QString strErrores = dirSalida.filePath("errores.txt");
    const int intOk = test::asNobody([&] {
        const Resultado h = fEscanear(p, salida);
        writeFile(strErrores, h.errores.join('|').toUtf8());
        return h.ok ? 1 : 0;
    });
    ::chmod(QFile::encodeName(raiz + "cerrada").constData(), 0755);
    ASSERT_GE(intOk, 0) << "the child could not run the walk";
    EXPECT_EQ(intOk, 0);
    // The folder itself opened without trouble, so the one error names the file and not cerrada.
    EXPECT_EQ(QString::fromUtf8(readFile(strErrores)), "13: Permission denied\r\n" + raiz + "cerrada/x.jpg");
    const QByteArray listado = readFile(salida);
    EXPECT_TRUE(listado.contains("/a.jpg\r\n"));
    EXPECT_TRUE(listado.contains("/z/despues.jpg\r\n"));
}

// A build that runs out of disk says so, names the catalogue, and leaves the old one in place.
TEST(FolderScanFullDisk, ElCatalogoAnteriorQueda)
{
    SmallTmpfs fs(1 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs";
    QTemporaryDir arbol;
    // Each record takes at least 64 bytes: 36 of relative path, 21 for the date line, 5 for the
    // size line and the path's line end. 300 of them need over 19,000 bytes, far more than the
    // 4096 left free below.
    for (int i = 0; i < 300; ++i)
        writeFile(arbol.filePath(QString("carpeta_con_nombre_largo_%1/IMG_%2.JPG").arg(i % 10).arg(i)), "x");
    const QString strDat = QString::fromStdString(fs.path()) + "/Lumetra.dat";
    const QByteArray anterior = "/viejo/a.jpg\r\n2001/01/01 00:00:00\r\n 1 \r\n";
    writeFile(strDat, anterior);
    fs.fill(4096);
    WalkParams p;
    p.folder = fRutaBarra(arbol.path());
    Resultado r = fEscanear(p, strDat);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errores.size(), 1);
    // The message names the catalogue that was asked for, not the temporary file where the write
    // ran out of room.
    EXPECT_EQ(r.errores[0], "28: No space left on device\r\n" + strDat);
    EXPECT_EQ(r.salida, anterior);
    // The partial temporary file must be gone too, or it would go on using the space that is
    // already short.
    EXPECT_EQ(QDir(QString::fromStdString(fs.path())).entryList(QDir::Files | QDir::Hidden),
        QStringList({".fill", "Lumetra.dat"}));
}
