// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestUtil.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/MediaKinds.h"
#include "catalogue/mdlMain.h"
#include "support/FakePlatform.h"

#include "base/AtomicFile.h"
#include "support/SmallTmpfs.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lumetra;
using namespace lumetra::test;
using lumetra::test::SmallTmpfs;

namespace {

// Parses the whole buffer in one call and gives each accepted record as "path|date|size"; a
// rejected one is simply absent. The tests of reading in pieces use this as their reference. The
// default kind, 2, takes photos and videos together.
QStringList fLeidos(const QByteArray& datos, int intMedio = 2)
{
    QStringList r;
    fLeerRegistros(datos, fExtensiones(intMedio), [&](const CatalogueRecord& reg) {
        r << QString::fromUtf8(reg.ruta) + '|' + QString::fromUtf8(reg.fecha) + '|'
                + QString::number(reg.lngTamano);
    });
    return r;
}

// Builds one record of three lines, each ended by CR LF. The size goes in exactly as given, spaces
// included, so that tests can pass sizes the reader must refuse.
QByteArray fRegistro(
    const QByteArray& ruta, const QByteArray& fecha = "2009/07/15 18:30:00", const QByteArray& tam = " 100 ")
{
    return ruta + "\r\n" + fecha + "\r\n" + tam + "\r\n";
}

} // namespace

TEST(CatalogueRecords, LecturaFiltraPorMedioYCarpetasX)
{
    // Dropped for their extension are c.jpeg, the name without one and the catalogue itself.
    // X_priv/d.jpg and sub/x_e.jpg go because a folder or file name starts with X_ in either case;
    // ax_f.jpg stays, as the prefix must be at the start of the name. The dot in sub.d must not be
    // taken for the extension's.
    const QByteArray datos = fRegistro("/r/a.jpg") + fRegistro("/r/b.MP4") + fRegistro("/r/c.jpeg")
        + fRegistro("/r/sin") + fRegistro("/r/Lumetra.dat") + fRegistro("/r/X_priv/d.jpg")
        + fRegistro("/r/sub/x_e.jpg") + fRegistro("/r/ax_f.jpg") + fRegistro("/r/sub.d/g.avi");
    EXPECT_EQ(fLeidos(datos, 2),
        (QStringList {"/r/a.jpg|2009/07/15 18:30:00|100", "/r/b.MP4|2009/07/15 18:30:00|100",
            "/r/ax_f.jpg|2009/07/15 18:30:00|100", "/r/sub.d/g.avi|2009/07/15 18:30:00|100"}));
    // The four records that pass with kind 2 split into two photos for kind 0 and two videos for
    // kind 1. A kind outside those three has no extensions, so nothing passes.
    EXPECT_EQ(fLeidos(datos, 0).size(), 2);
    EXPECT_EQ(fLeidos(datos, 1).size(), 2);
    EXPECT_EQ(fLeidos(datos, 3).size(), 0);
    // A root that itself lies under an X_ folder shows nothing.
    EXPECT_EQ(fLeidos(fRegistro("/X_viejo/r/a.jpg") + fRegistro("/x_viejo/r/b.jpg")).size(), 0);
}

TEST(CatalogueRecords, EntradasDefectuosas)
{
    // This good record follows most of the bad ones to show that the reader drops a bad record as
    // a whole and is in step again at the next path. Where it comes first, it shows that a damaged
    // end does not cost the records before it.
    const QByteArray bueno = fRegistro("/r/bueno.jpg");
    const QByteArray largo = "/r/" + QByteArray(10 * 1024 * 1024, 'a') + ".jpg";
    // A record counts once its size line is there, even without a line end: " 7" at the end of the
    // data gives 7, while a record that stops after its date is dropped. The binary case passes
    // its length because the literal starts with a zero byte, where a plain conversion would stop.
    struct Caso {
        const char* nombre;
        QByteArray datos;
        QStringList esperado;
    } casos[] = {
        {"ultimo registro truncado", bueno + "/r/corto.jpg\r\n2009/07/15 18:30:00\r\n",
            {"/r/bueno.jpg|2009/07/15 18:30:00|100"}},
        {"ultimo registro sin fin de linea", bueno + "/r/c.jpg\r\n2009/07/15 18:30:00\r\n 7",
            {"/r/bueno.jpg|2009/07/15 18:30:00|100", "/r/c.jpg|2009/07/15 18:30:00|7"}},
        {"lineas en blanco",
            "\r\n" + bueno + "\r\n\r\n" + fRegistro("/r/otro.jpg").replace("\r\n2009", "\r\n\r\n2009"),
            {"/r/bueno.jpg|2009/07/15 18:30:00|100", "/r/otro.jpg|2009/07/15 18:30:00|100"}},
        {"tamano que no es un numero", fRegistro("/r/m.jpg", "2009/07/15 18:30:00", " doce ") + bueno,
            {"/r/bueno.jpg|2009/07/15 18:30:00|100"}},
        {"tamano negativo", fRegistro("/r/m.jpg", "2009/07/15 18:30:00", " -3 ") + bueno,
            {"/r/bueno.jpg|2009/07/15 18:30:00|100"}},
        {"solo CR", "/r/a.jpg\r2009/07/15 18:30:00\r 5 \r", {"/r/a.jpg|2009/07/15 18:30:00|5"}},
        {"solo LF", "/r/a.jpg\n2009/07/15 18:30:00\n 5 \n/r/b.jpg\n2009/07/15 18:30:01\n6\n",
            {"/r/a.jpg|2009/07/15 18:30:00|5", "/r/b.jpg|2009/07/15 18:30:01|6"}},
        {"ruta de 10 MB", fRegistro(largo) + bueno, {"/r/bueno.jpg|2009/07/15 18:30:00|100"}},
        {"UTF-8 invalido", fRegistro("/r/\xff\xfe.jpg") + fRegistro("/r/niño.jpg"),
            {"/r/niño.jpg|2009/07/15 18:30:00|100"}},
        // Eighteen digits always fit the size's 64 bits; a longer size is no size this program wrote.
        {"tamano de 18 cifras", fRegistro("/r/t.jpg", "2009/07/15 18:30:00", " 999999999999999999 "),
            {"/r/t.jpg|2009/07/15 18:30:00|999999999999999999"}},
        {"tamano de 19 cifras", fRegistro("/r/t.jpg", "2009/07/15 18:30:00", " 1000000000000000000 ") + bueno,
            {"/r/bueno.jpg|2009/07/15 18:30:00|100"}},
        {"vacio", "", {}},
        {"binario", QByteArray("\0\0\0\x01\x02", 5), {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(fLeidos(c.datos), c.esperado) << c.nombre;
}

TEST(CatalogueRecords, Tamanos)
{
    // Spaces and tabs around the number are trimmed, but what remains must be digits alone: a
    // sign, an exponent or an inner space gives nullopt, and so does an empty text. Zero is a
    // valid size and must stay distinct from nullopt.
    EXPECT_EQ(fConvertirTamano(" 123 "), 123);
    EXPECT_EQ(fConvertirTamano("0"), 0);
    EXPECT_EQ(fConvertirTamano("\t42\t"), 42);
    EXPECT_EQ(fConvertirTamano(" 1 2 "), std::nullopt);
    EXPECT_EQ(fConvertirTamano("1e3"), std::nullopt);
    EXPECT_EQ(fConvertirTamano(""), std::nullopt);
    EXPECT_EQ(fConvertirTamano("+5"), std::nullopt);
    EXPECT_EQ(fConvertirTamano("-1"), std::nullopt);
    EXPECT_EQ(fConvertirTamano("99999999999999999999"), std::nullopt);
}

// Each test gets a new folder, removed with the fixture. The order of the members matters: raiz is
// initialised from dir and so must come after it. The path ends in a slash, which is why the tests
// append file names directly.
class CatalogueOnDisk : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString raiz = fRutaBarra(dir.path());
    FakePlatform plataforma;
    CatalogueModel lista;
};

// The file is read in pieces: records cut by a piece's end, blank lines around the cut, CR-only line
// ends and a record longer than a piece read as the whole bytes do.
TEST_F(CatalogueOnDisk, LecturaPorPiezasComoLaDeTodoElArchivo)
{
    // Despite its name, lf has CR LF line ends, with a lone LF among the blank lines of every
    // seventh record. The other buffer has the same records with CR alone; the long and cut
    // records at the end go into lf only.
    QByteArray lf, cr;
    // Larger than the size from which a reader thread parses while the list fills.
    for (int i = 0; lf.size() < 5 * 1024 * 1024; ++i) {
        // The index goes into both the path and the size, so a record lost, doubled or put
        // together from two others shows up at its row.
        const QByteArray ruta
            = "/r/carpeta_" + QByteArray::number(i % 97) + "/foto_" + QByteArray::number(i) + ".jpg";
        QByteArray r = fRegistro(ruta, "2009/07/15 18:30:00", " " + QByteArray::number(i) + " ");
        if (i % 7 == 0)
            r.replace("\r\n2009", "\r\n\r\n\n2009"); // blank lines inside a record
        // CR LF must be replaced before the lone LF: the other order would turn each CR LF into
        // two CRs and add blank lines that the source does not have.
        lf += r;
        cr += QByteArray(r).replace("\r\n", "\r").replace('\n', '\r');
    }
    lf += fRegistro("/r/" + QByteArray(3 * 1024 * 1024, 'l') + ".jpg") + fRegistro("/r/ultimo.jpg");
    // Two megabytes of blank lines lie between this path and its date, so the reader has to keep a
    // half-read record while whole stretches of input add nothing to it.
    lf += "/r/espaciada.jpg\r\n" + QByteArray(2 * 1024 * 1024, '\n') + "2009/07/15 18:30:00\r\n 7 \r\n";
    lf += "/r/cortado.jpg\r\n2009/07/15"; // a last record cut short is left out
    for (const QByteArray* datos : {&lf, &cr}) {
        writeFile(raiz + "Lumetra.dat", *datos);
        CatalogueModel leida;
        const Result<qint64> n = fCargarDatos(raiz + "Lumetra.dat", fExtensiones(2), leida);
        const QStringList esperadas = fLeidos(*datos);
        // The loop below reads rows by index, so the result and both counts are asserted first; a
        // mismatch ends the test there instead of reading past the end of a list.
        ASSERT_TRUE(n.ok());
        ASSERT_EQ(*n, esperadas.size());
        ASSERT_EQ(leida.rowTotal(), esperadas.size());
        // fCelda counts rows from 1 and fileSize from 0, so i + 1 and i mean the same record.
        for (qint64 i = 0; i < leida.rowTotal(); ++i)
            ASSERT_EQ(leida.fCelda(i + 1, Cell::Path) + '|' + leida.fCelda(i + 1, Cell::Date) + '|'
                    + QString::number(leida.fileSize(i)),
                esperadas[i])
                << i;
    }
}

TEST_F(CatalogueOnDisk, SinArchivoSeAvisaYSeConstruye)
{
    // The second argument says whether the root may be written to. The warning is used up here,
    // before the load, so that the check after the rebuild can see the flag go back to false.
    CatalogueFile datos(raiz, true);
    QStringList llamadas;
    EXPECT_TRUE(datos.fAvisoIncidencias());
    ASSERT_TRUE(datos.bolAvisoIncidencias());
    // False means that no rebuild is asked for. The plan calls for one all the same, because the
    // catalogue is missing and the root may be written to.
    const CatalogueLoadPlan plan = datos.fPlanLectura(false);
    EXPECT_TRUE(plan.bolAvisoCrear);
    EXPECT_TRUE(plan.bolConstruir);
    EXPECT_FALSE(plan.bolSinPermiso);
    ASSERT_TRUE(
        datos
            .fLeerDatos(plan, fExtensiones(2), lista,
                [&](const QString& ruta, const QString& archivo) {
                    // This callback stands in for the scan of the folders. It must write the
                    // catalogue itself at the path it is given; fLeerDatos then reads back what it
                    // left there, which is how the rows below come about.
                    llamadas << ruta + " -> " + archivo;
                    EXPECT_FALSE(QFileInfo::exists(archivo)); // the scan makes it whole, nothing before
                    writeFile(archivo,
                        fRegistro(raiz.toUtf8() + "a.jpg", "2009/07/15 18:30:00", " 1600 ")
                            + fRegistro(raiz.toUtf8() + "b.mp4", "2009/07/15 18:30:00", " 3000 ")
                            + fRegistro(raiz.toUtf8() + "X_no/c.jpg", "2009/07/15 18:30:00", " 9999 "));
                })
            .ok());
    // The list must hold exactly one call: a second scan would add another entry.
    EXPECT_EQ(llamadas, QStringList {raiz + " -> " + raiz + "Lumetra.dat"});
    EXPECT_FALSE(datos.bolAvisoIncidencias()); // a rebuild re-arms the warning
    ASSERT_EQ(lista.rowTotal(), 2);
    EXPECT_EQ(lista.fCelda(1, Cell::Path), raiz + "a.jpg");
    EXPECT_EQ(datos.dblTotalKB(), 4.0); // (1600 + 3000) / 1024, whole part; the X_ record does not count

    // With the file present, a plain read neither asks nor scans; a media kind narrows it.
    lista.fColumnas();
    // The file written by the callback is now present, so the same call as before gives a plan
    // with no flag set.
    const CatalogueLoadPlan leer = datos.fPlanLectura(false);
    EXPECT_FALSE(leer.bolAvisoCrear || leer.bolConstruir || leer.bolSinPermiso);
    EXPECT_EQ(*datos.fLeerDatos(
                  leer, fExtensiones(0), lista, [&](const QString&, const QString&) { ADD_FAILURE(); }),
        1);
    EXPECT_EQ(lista.rowTotal(), 1);
    // The total is worked out anew for each load and not added to the earlier 4: a.jpg alone gives
    // 1600 / 1024, whole part 1.
    EXPECT_EQ(datos.dblTotalKB(), 1.0);
}

TEST_F(CatalogueOnDisk, SinPermisoNoSeConstruyeYSeLeeLoQueHay)
{
    const QByteArray contenido = fRegistro(raiz.toUtf8() + "a.jpg");
    writeFile(raiz + "Lumetra.dat", contenido);
    CatalogueFile datos(raiz, false);
    // True asks for a rebuild, but the missing permission wins: bolConstruir stays false and the
    // plan reports bolSinPermiso instead. The load then falls back to reading the file that is
    // there.
    const CatalogueLoadPlan plan = datos.fPlanLectura(true);
    EXPECT_TRUE(plan.bolSinPermiso);
    EXPECT_FALSE(plan.bolConstruir || plan.bolAvisoCrear);
    ASSERT_TRUE(
        datos.fLeerDatos(plan, fExtensiones(2), lista, [&](const QString&, const QString&) { ADD_FAILURE(); })
            .ok());
    EXPECT_EQ(lista.rowTotal(), 1);
    // The catalogue must be the same byte for byte, since a load without permission may not write
    // to the root.
    EXPECT_EQ(readFile(raiz + "Lumetra.dat"), contenido);

    // No file and no permission: both messages, an empty list.
    QFile::remove(raiz + "Lumetra.dat");
    lista.fColumnas();
    // bolAvisoCrear tells that the catalogue is missing and does not depend on permission;
    // bolConstruir needs both.
    const CatalogueLoadPlan ambos = datos.fPlanLectura(false);
    EXPECT_TRUE(ambos.bolAvisoCrear && ambos.bolSinPermiso);
    // A missing catalogue is an empty list here and not an error, so the result holds a value, 0.
    // The rewrite treats the same absence as ENOENT.
    EXPECT_EQ(*datos.fLeerDatos(ambos, fExtensiones(2), lista, {}), 0);
    EXPECT_EQ(lista.rowTotal(), 0);
    EXPECT_FALSE(QFileInfo::exists(raiz + "Lumetra.dat"));
}

TEST_F(CatalogueOnDisk, ArranqueBorraSoloTemporalesAbandonados)
{
    writeFile(raiz + "Lumetra.dat", fRegistro(raiz.toUtf8() + "a.jpg"));
    // Same prefix as the live file made below, but no process holds a lock on it; the lock is what
    // tells the two apart, not the name.
    writeFile(raiz + ".Lumetra.dat.tmpMUERTO", "de una construcción matada");
    const std::string dat = QFile::encodeName(raiz + "Lumetra.dat").toStdString();
    // A second instance still building: its file is locked and must survive this start.
    Result<AtomicFile> viva = AtomicFile::create(dat, ".Lumetra.dat.tmp");
    ASSERT_TRUE(viva.ok());
    CatalogueFile datos(raiz, true);
    // The cleaning takes place on a plain read too, with nothing to build. The object viva must
    // outlive this call, as it is what keeps the second file in use.
    EXPECT_EQ(*datos.fLeerDatos(datos.fPlanLectura(false), fExtensiones(2), lista, {}), 1);
    EXPECT_FALSE(QFileInfo::exists(raiz + ".Lumetra.dat.tmpMUERTO"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(viva->tempPath())));
}

TEST_F(CatalogueOnDisk, CatalogoIlegibleDaSuError)
{
    // A folder in the catalogue's place exists but cannot be read as a file. It fails for root as
    // well, whereas taking away the read permission would not stop a test run as root.
    ASSERT_TRUE(QDir().mkpath(raiz + "Lumetra.dat"));
    CatalogueFile datos(raiz, true);
    const CatalogueLoadPlan plan = datos.fPlanLectura(false);
    EXPECT_FALSE(plan.bolConstruir); // it is there: not rebuilt over
    const Result<qint64> r = datos.fLeerDatos(plan, fExtensiones(2), lista, {});
    ASSERT_FALSE(r.ok());
    // The error must carry the system's code and the catalogue's path, so that the message to the
    // user can name the file.
    EXPECT_EQ(r.error().errnum, EISDIR);
    EXPECT_EQ(QString::fromStdString(r.error().path), raiz + "Lumetra.dat");
    // Opening a FIFO to read normally blocks until a writer comes, and here none does: a reader
    // that did not refuse it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(raiz + "Lumetra.dat2").constData(), 0644), 0);
    // A FIFO is refused at once, not waited on.
    CatalogueModel otra;
    EXPECT_FALSE(fCargarDatos(raiz + "Lumetra.dat2", fExtensiones(2), otra).ok());
}

TEST_F(CatalogueOnDisk, AvisoDeIncidenciasUnaVezPorReconstruccion)
{
    writeFile(raiz + "Lumetra.dat", fRegistro(raiz.toUtf8() + "a.jpg"));
    CatalogueFile datos(raiz, true);
    EXPECT_TRUE(datos.fAvisoIncidencias());
    // The first call answers true and sets the flag; later calls answer false until a rebuild
    // clears it.
    EXPECT_FALSE(datos.fAvisoIncidencias());
    (void)datos.fLeerDatos(
        datos.fPlanLectura(false), fExtensiones(2), lista, {}); // a plain read does not re-arm it
    EXPECT_FALSE(datos.fAvisoIncidencias());
    (void)datos.fLeerDatos(
        datos.fPlanLectura(true), fExtensiones(2), lista, [](const QString&, const QString&) {});
    // The plan made with true forces a rebuild although the file exists. The callback writes
    // nothing and the load's result is ignored, because just the re-arming of the warning matters
    // here.
    EXPECT_TRUE(datos.fAvisoIncidencias());
}

TEST(CatalogueRecords, ReescrituraCambiaSoloLosRegistrosCorregidos)
{
    const QByteArray antes = fRegistro("/r/a.jpg", "2001/01/01 00:00:00", " 1 ")
        + fRegistro("/r/b.jpg", "2002/02/02 00:00:00", " 2 ")
        + fRegistro("/r/A.jpg", "2003/03/03 00:00:00", " 3 ")
        + fRegistro("/r/niño.jpg", "2004/04/04 00:00:00", " 4 ");
    // One new date serves all the changed records; their size line is kept as it was.
    const QDateTime nueva(QDate(2009, 7, 15), QTime(18, 30, 5));
    // The last change repeats /r/a.jpg with another target: the first one wins, so the record
    // becomes 20090715_a.jpg and otra.jpg appears nowhere.
    const QByteArray despues = fReescribirDatos(antes,
        {{"/r/a.jpg", "/r/20090715_a.jpg"}, {"/r/niño.jpg", "/r/20090715_niño.jpg"},
            {"/r/a.jpg", "/r/otra.jpg"}},
        nueva);
    EXPECT_EQ(despues,
        fRegistro("/r/20090715_a.jpg", "2009/07/15 18:30:05", " 1 ")
            + fRegistro("/r/b.jpg", "2002/02/02 00:00:00", " 2 ")
            + fRegistro("/r/A.jpg", "2003/03/03 00:00:00", " 3 ") // case-sensitive match
            + fRegistro("/r/20090715_niño.jpg", "2009/07/15 18:30:05", " 4 "));
    // With no changes the bytes come out identical, as this input already has CR LF line ends and
    // no blank lines.
    EXPECT_EQ(fReescribirDatos(antes, {}, nueva), antes);
}

// The rewrite reads and writes a catalogue in pieces of a megabyte: records cut by a piece's end,
// lines ended by LF alone or CR alone, blank lines and a line longer than a piece come out as a
// whole-file rewrite gives them, every line ending in CR LF.
TEST_F(CatalogueOnDisk, ReescrituraPorPiezasComoLaDeTodoElArchivo)
{
    const QDateTime nueva(QDate(2009, 7, 15), QTime(18, 30, 5));
    // Three inputs with the same records but different line ends share one expected output,
    // because the rewrite brings line ends and blank lines to a single form.
    QByteArray crlf, lf, cr, esperada;
    std::vector<PathChange> cambios;
    for (int i = 0; crlf.size() < 3 * 1024 * 1024; ++i) {
        const QByteArray ruta
            = raiz.toUtf8() + "c" + QByteArray::number(i % 97) + "/f_" + QByteArray::number(i) + ".jpg";
        const QByteArray tamano = " " + QByteArray::number(i) + " ";
        QByteArray r = fRegistro(ruta, "2001/01/01 00:00:00", tamano);
        // Records 0, 13, 26 and so on are renamed, so changed and unchanged ones alternate across
        // the whole file and on both sides of the cuts between pieces.
        const bool bolCambia = i % 13 == 0;
        if (bolCambia)
            cambios.push_back({QString::fromUtf8(ruta), QString::fromUtf8(ruta + "_n")});
        // The expected record is taken before the blank lines go into r, since the rewrite leaves
        // them out.
        esperada += bolCambia ? fRegistro(ruta + "_n", "2009/07/15 18:30:05", tamano) : r;
        if (i % 7 == 0)
            r.replace("\r\n2001", "\r\n\r\n\n2001"); // blank lines inside a record
        crlf += r;
        lf += QByteArray(r).replace("\r\n", "\n");
        cr += QByteArray(r).replace("\r\n", "\r").replace('\n', '\r');
    }
    // This path is about three pieces long and is not among the changes, so it must be copied
    // through whole.
    const QByteArray larga = raiz.toUtf8() + QByteArray(3 * 1024 * 1024, 'l') + ".jpg";
    crlf += fRegistro(larga);
    lf += QByteArray(fRegistro(larga)).replace("\r\n", "\n");
    cr += QByteArray(fRegistro(larga)).replace("\r\n", "\r");
    esperada += fRegistro(larga);
    for (const QByteArray* antes : {&crlf, &lf, &cr}) {
        writeFile(raiz + "Lumetra.dat", *antes);
        CatalogueFile datos(raiz, true);
        const Status r = datos.fActualizarDatos(cambios, nueva, QDateTime::currentDateTime());
        ASSERT_TRUE(r.ok()) << r.error().description();
        const QByteArray despues = readFile(raiz + "Lumetra.dat");
        // The sizes are compared first, and the contents with ASSERT_TRUE and not ASSERT_EQ, so
        // that a failure does not print megabytes of catalogue.
        ASSERT_EQ(despues.size(), esperada.size());
        ASSERT_TRUE(despues == esperada);
        // The rewrite in memory must agree with the one on disk, which ties both to the same
        // expected bytes.
        ASSERT_TRUE(fReescribirDatos(*antes, cambios, nueva) == esperada);
        // The removal doubles as a check that the rewrite did leave a copy under the name it
        // reports.
        ASSERT_TRUE(QFile::remove(datos.strUltimaCopia()));
    }
}

TEST_F(CatalogueOnDisk, ReescrituraGuardaCopiaSinPisarOtra)
{
    const QByteArray antes = fRegistro(raiz.toUtf8() + "a.jpg", "2001/01/01 00:00:00", " 1 ")
        + fRegistro(raiz.toUtf8() + "b.jpg", "2002/02/02 00:00:00", " 2 ");
    writeFile(raiz + "Lumetra.dat", antes);
    // This moment names the copy: 2024-03-09 08:07:06 gives the suffix 20240309080706. Fixing it
    // here lets the test put a file under that name beforehand and force a clash.
    const QDateTime ahora(QDate(2024, 3, 9), QTime(8, 7, 6));
    writeFile(raiz + "Lumetra.dat.20240309080706", "copia anterior");
    CatalogueFile datos(raiz, true);
    const Status r = datos.fActualizarDatos(
        {{raiz + "b.jpg", raiz + "20090715_b.jpg"}}, QDateTime(QDate(2009, 7, 15), QTime(10, 0)), ahora);
    ASSERT_TRUE(r.ok()) << r.error().description();
    EXPECT_EQ(readFile(raiz + "Lumetra.dat.20240309080706"), "copia anterior");
    // The taken name is left alone and ".1" is added. The copy holds the catalogue as it was
    // before the rewrite.
    EXPECT_EQ(datos.strUltimaCopia(), raiz + "Lumetra.dat.20240309080706.1");
    EXPECT_EQ(readFile(raiz + "Lumetra.dat.20240309080706.1"), antes);
    EXPECT_EQ(readFile(raiz + "Lumetra.dat"),
        fRegistro(raiz.toUtf8() + "a.jpg", "2001/01/01 00:00:00", " 1 ")
            + fRegistro(raiz.toUtf8() + "20090715_b.jpg", "2009/07/15 10:00:00", " 2 "));
    // Nothing else is left in the root: no temporary file.
    EXPECT_EQ(QDir(raiz).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // A second rewrite in the same second finds the next free suffix.
    ASSERT_TRUE(datos.fActualizarDatos({}, QDateTime(QDate(2009, 7, 15), QTime(10, 0)), ahora).ok());
    // A copy is made even when the list of changes is empty. The plain name and ".1" are both
    // taken by now, so the search goes on to ".2".
    EXPECT_EQ(datos.strUltimaCopia(), raiz + "Lumetra.dat.20240309080706.2");
}

TEST_F(CatalogueOnDisk, ReescrituraFallidaDejaElCatalogo)
{
    CatalogueFile datos(raiz, true);
    const Status r = datos.fActualizarDatos({}, QDateTime::currentDateTime(), QDateTime::currentDateTime());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().errnum, ENOENT); // no catalogue to rewrite
    EXPECT_EQ(QString::fromStdString(r.error().path), raiz + "Lumetra.dat");
    // The failure must come before anything is created: an empty copy or a temporary file left
    // behind would show here.
    EXPECT_TRUE(QDir(raiz).entryList(QDir::Files | QDir::Hidden).isEmpty());

    writeFile(raiz + "Lumetra.dat", fRegistro("/r/a.jpg"));
    // The record to change does exist in this catalogue, so the refusal can come from the missing
    // permission alone. The single file counted below shows that no copy was made either.
    CatalogueFile sinPermiso(raiz, false);
    EXPECT_FALSE(sinPermiso
                     .fActualizarDatos({{"/r/a.jpg", "/r/b.jpg"}}, QDateTime::currentDateTime(),
                         QDateTime::currentDateTime())
                     .ok());
    EXPECT_EQ(readFile(raiz + "Lumetra.dat"), fRegistro("/r/a.jpg"));
    EXPECT_EQ(QDir(raiz).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(CatalogueFullDisk, ReescrituraFallidaDejaElCatalogoEntero)
{
    // A small file system of 1 MiB lets the test run out of space without touching the real disk.
    // Where it cannot be set up, the test is skipped and not failed.
    SmallTmpfs fs(1 << 20);
    if (!fs.valid())
        GTEST_SKIP() << "no tmpfs";
    const QString raiz = fRutaBarra(QString::fromStdString(fs.path()));
    QByteArray antes;
    for (int i = 0; i < 100; ++i)
        antes += fRegistro(raiz.toUtf8() + "IMG_" + QByteArray::number(i) + ".jpg");
    writeFile(raiz + "Lumetra.dat", antes);
    // The order matters: the catalogue must be on disk before the remaining space is taken up, or
    // the setup itself would fail instead of the rewrite.
    fs.fill(0);
    CatalogueFile datos(raiz, true);
    const Status r = datos.fActualizarDatos({{raiz + "IMG_1.jpg", raiz + "20090715_IMG_1.jpg"}},
        QDateTime::currentDateTime(), QDateTime::currentDateTime());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().errnum, ENOSPC);
    // A rewrite that truncated the catalogue in place would have lost records by now. The old one
    // must be whole, and the listing must show no partial copy or temporary file, just the filler
    // beside it.
    EXPECT_EQ(readFile(raiz + "Lumetra.dat"), antes);
    EXPECT_EQ(QDir(raiz).entryList(QDir::Files | QDir::Hidden), QStringList({".fill", "Lumetra.dat"}));
}
