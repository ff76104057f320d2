/*
 * Checks how the catalogue is read, built and rewritten. A record is three lines: path, date and
 * size. fLeerRegistros goes through the raw bytes and hands on the records that pass the filter;
 * CatalogueFile ties this to a file on disk, to the messages shown and to the CatalogueModel that
 * takes the rows. The disk tests share a fixture whose platform logs its message boxes, and clear
 * that log between steps so that each check sees only its own messages.
 */
#include "FakePlatform.h"
#include "TestUtil.h"
#include "CatalogueFile.h"
#include "CatalogueModel.h"
#include "mdlMain.h"
#include "MediaKinds.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;

namespace {

// Turns each record handed over into "path|date|size", so one comparison covers content, order and
// count. The size is printed from the converted number: the line " 100 " shows as 100.
QStringList fLeidos(const QByteArray& datos, int intMedio = 2)
{
    QStringList r;
    fLeerRegistros(datos, fExtensiones(intMedio), [&](const CatalogueRecord& reg) {
        r << QString::fromUtf8(reg.ruta) + '|' + QString::fromUtf8(reg.fecha) + '|'
                + QString::number(reg.lngTamano);
    });
    return r;
}

// The default size has a space on each side, so the plain records also exercise the trimming.
QByteArray fRegistro(
    const QByteArray& ruta, const QByteArray& fecha = "2009/07/15 18:30:00", const QByteArray& tam = " 100 ")
{
    return ruta + "\r\n" + fecha + "\r\n" + tam + "\r\n";
}

} // namespace

TEST(Datos, LecturaFiltraPorMedioYCarpetasX)
{
    // Four of the nine pass. jpeg, dat and no extension are outside the set; "X_priv/" and
    // "x_e.jpg" have a path part that begins with X_, in either case. "ax_f.jpg" stays because its
    // x_ is not at the start of a part, and the dot in "sub.d" does no harm.
    const QByteArray datos = fRegistro("/r/a.jpg") + fRegistro("/r/b.MP4") + fRegistro("/r/c.jpeg")
        + fRegistro("/r/sin") + fRegistro("/r/Lumetra.dat") + fRegistro("/r/X_priv/d.jpg")
        + fRegistro("/r/sub/x_e.jpg") + fRegistro("/r/ax_f.jpg") + fRegistro("/r/sub.d/g.avi");
    EXPECT_EQ(fLeidos(datos, 2),
        (QStringList {"/r/a.jpg|2009/07/15 18:30:00|100", "/r/b.MP4|2009/07/15 18:30:00|100",
            "/r/ax_f.jpg|2009/07/15 18:30:00|100", "/r/sub.d/g.avi|2009/07/15 18:30:00|100"}));
    // The four split evenly: a.jpg and ax_f.jpg are photos, b.MP4 and g.avi videos. Number 3 has
    // an empty set, so nothing passes.
    EXPECT_EQ(fLeidos(datos, 0).size(), 2);
    EXPECT_EQ(fLeidos(datos, 1).size(), 2);
    EXPECT_EQ(fLeidos(datos, 3).size(), 0);
    // A root that itself lies under an X_ folder shows nothing.
    EXPECT_EQ(fLeidos(fRegistro("/X_viejo/r/a.jpg") + fRegistro("/x_viejo/r/b.jpg")).size(), 0);
}

TEST(Datos, EntradasDefectuosas)
{
    const QByteArray bueno = fRegistro("/r/bueno.jpg");
    // 10,485,767 bytes in all. The record is dropped whole, not cut, and the one after it must
    // still be found.
    const QByteArray largo = "/r/" + QByteArray(10 * 1024 * 1024, 'a') + ".jpg";
    // A bad size or path costs one record: its three lines are used up, so the next path is read
    // in step. Blank lines do not count as lines of a record, even between path and date. At the
    // end of the data a record without its size line is dropped, while a size that just lacks its
    // line end, " 7", still counts. CR, LF and CR LF each end a line.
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
        {"vacio", "", {}},
        {"binario", QByteArray("\0\0\0\x01\x02", 5), {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(fLeidos(c.datos), c.esperado) << c.nombre;
}

// -1 marks a refusal, which works because no accepted size is negative; 0 is a real size. Blanks
// around the digits are allowed, but a gap inside, a sign or an exponent is not. The long run of
// nines is beyond a signed 64-bit number and is refused instead of wrapping.
TEST(Datos, Tamanos)
{
    EXPECT_EQ(fConvertirTamano(" 123 "), 123);
    EXPECT_EQ(fConvertirTamano("0"), 0);
    EXPECT_EQ(fConvertirTamano("\t42\t"), 42);
    EXPECT_EQ(fConvertirTamano(" 1 2 "), -1);
    EXPECT_EQ(fConvertirTamano("1e3"), -1);
    EXPECT_EQ(fConvertirTamano(""), -1);
    EXPECT_EQ(fConvertirTamano("+5"), -1);
    EXPECT_EQ(fConvertirTamano("99999999999999999999"), -1);
}

// Gives each test a fresh folder, log and list. dir has to be declared before raiz, which is built
// from it. Tests that read twice and count rows empty lista with fColumnas in between.
class DatosEnDisco : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString raiz = fRutaBarra(dir.path());
    FakePlatform plataforma;
    CatalogueModel lista;
};

TEST_F(DatosEnDisco, SinArchivoSeAvisaYSeConstruye)
{
    CatalogueFile datos(plataforma, raiz, true);
    QStringList llamadas;
    // Raises the flag first, so that the check after the build can show it was taken down. The log
    // is then cleared of this warning.
    datos.fAvisoIncidencias();
    ASSERT_TRUE(datos.bolAvisoIncidencias());
    plataforma.registro.clear();
    // The false asks for a plain read; it is the missing file that forces the build. The callback
    // plays the scan: it is told the root and the file to fill, and what it writes there is read
    // back into lista.
    datos.fLeerDatos(false, fExtensiones(2), lista, [&](const QString& ruta, const QString& archivo) {
        llamadas << ruta + " -> " + archivo;
        EXPECT_TRUE(QFileInfo::exists(archivo)); // created empty before the scan
        fEscribir(archivo,
            fRegistro(raiz.toUtf8() + "a.jpg", "2009/07/15 18:30:00", " 1600 ")
                + fRegistro(raiz.toUtf8() + "b.mp4", "2009/07/15 18:30:00", " 3000 ")
                + fRegistro(raiz.toUtf8() + "X_no/c.jpg", "2009/07/15 18:30:00", " 9999 "));
    });
    EXPECT_EQ(plataforma.registro,
        QStringList {"MsgBox[Information,Ok] Se va a crear el fichero de información de "
                     "las imágenes."});
    EXPECT_EQ(llamadas, QStringList {raiz + " -> " + raiz + "Lumetra.dat"});
    EXPECT_FALSE(datos.bolAvisoIncidencias()); // a rebuild re-arms the warning
    ASSERT_EQ(lista.fFilas(), 2);
    EXPECT_EQ(lista.fCelda(1, Cell::Path), raiz + "a.jpg");
    EXPECT_EQ(datos.dblTotalKB(), 4.0); // (1600 + 3000) / 1024, whole part; the X_ record does not count

    // With the file present, a plain read neither asks nor scans; a media kind narrows it.
    plataforma.registro.clear();
    lista.fColumnas();
    datos.fLeerDatos(false, fExtensiones(0), lista, [&](const QString&, const QString&) { ADD_FAILURE(); });
    EXPECT_TRUE(plataforma.registro.isEmpty());
    EXPECT_EQ(lista.fFilas(), 1);
    // Only a.jpg is left: 1600 / 1024 = 1.56, cut to 1. The list's own cell rounds the same size
    // to 2 KB, so the two figures can differ.
    EXPECT_EQ(datos.dblTotalKB(), 1.0);
}

TEST_F(DatosEnDisco, SinPermisoNoSeConstruyeYSeLeeLoQueHay)
{
    const QByteArray contenido = fRegistro(raiz.toUtf8() + "a.jpg");
    fEscribir(raiz + "Lumetra.dat", contenido);
    CatalogueFile datos(plataforma, raiz, false);
    // A rebuild is asked for, but the constructor's last argument denies writing. The scan must
    // not start, and the file already there is read as it stands.
    datos.fLeerDatos(true, fExtensiones(2), lista, [&](const QString&, const QString&) { ADD_FAILURE(); });
    EXPECT_EQ(plataforma.registro,
        QStringList {"MsgBox[Exclamation,Ok] No se puede generar la lista de ficheros."
                     "\r\nNo tienes permiso de escritura."});
    EXPECT_EQ(lista.fFilas(), 1);
    EXPECT_EQ(fLeer(raiz + "Lumetra.dat"), contenido);

    // No file and no permission: both messages, an empty list.
    QFile::remove(raiz + "Lumetra.dat");
    plataforma.registro.clear();
    lista.fColumnas();
    // No callback is given, as no scan may start without permission.
    datos.fLeerDatos(false, fExtensiones(2), lista, {});
    EXPECT_EQ(plataforma.fMensajes(), 2);
    EXPECT_EQ(lista.fFilas(), 0);
    EXPECT_FALSE(QFileInfo::exists(raiz + "Lumetra.dat"));
}

TEST_F(DatosEnDisco, AvisoDeIncidenciasUnaVezPorReconstruccion)
{
    fEscribir(raiz + "Lumetra.dat", fRegistro(raiz.toUtf8() + "a.jpg"));
    CatalogueFile datos(plataforma, raiz, true);
    datos.fAvisoIncidencias();
    // Two calls, one message: the first sets the flag that keeps the second quiet.
    datos.fAvisoIncidencias();
    EXPECT_EQ(plataforma.registro,
        QStringList {"MsgBox[Exclamation,Ok] Actualiza la lista de archivos. Se han detectado incidencias."});
    datos.fLeerDatos(false, fExtensiones(2), lista, {}); // a plain read does not re-arm it
    plataforma.registro.clear();
    datos.fAvisoIncidencias();
    EXPECT_TRUE(plataforma.registro.isEmpty());
    // This scan writes nothing, so it is the rebuild itself that re-arms the warning, not what it
    // finds. The single message counted below is the warning; rebuilding a file that exists asks
    // nothing.
    datos.fLeerDatos(true, fExtensiones(2), lista, [](const QString&, const QString&) {});
    datos.fAvisoIncidencias();
    EXPECT_EQ(plataforma.fMensajes(), 1);
}

TEST(Datos, ReescrituraCambiaSoloLosRegistrosCorregidos)
{
    const QByteArray antes = fRegistro("/r/a.jpg", "2001/01/01 00:00:00", " 1 ")
        + fRegistro("/r/b.jpg", "2002/02/02 00:00:00", " 2 ")
        + fRegistro("/r/A.jpg", "2003/03/03 00:00:00", " 3 ")
        + fRegistro("/r/niño.jpg", "2004/04/04 00:00:00", " 4 ");
    const QDateTime nueva(QDate(2009, 7, 15), QTime(18, 30, 5));
    // Each pair is old path and new path. /r/a.jpg is listed twice and the first pair wins. A
    // matched record takes the new path and the given date but keeps its size line, spaces
    // included; the others come through byte for byte.
    const QByteArray despues = fReescribirDatos(antes,
        {{"/r/a.jpg", "/r/20090715_a.jpg"}, {"/r/niño.jpg", "/r/20090715_niño.jpg"},
            {"/r/a.jpg", "/r/otra.jpg"}},
        nueva);
    EXPECT_EQ(despues,
        fRegistro("/r/20090715_a.jpg", "2009/07/15 18:30:05", " 1 ")
            + fRegistro("/r/b.jpg", "2002/02/02 00:00:00", " 2 ")
            + fRegistro("/r/A.jpg", "2003/03/03 00:00:00", " 3 ") // case-sensitive match
            + fRegistro("/r/20090715_niño.jpg", "2009/07/15 18:30:05", " 4 "));
    EXPECT_EQ(fReescribirDatos(antes, {}, nueva), antes);
}

TEST_F(DatosEnDisco, ReescrituraGuardaCopiaSinPisarOtra)
{
    const QByteArray antes = fRegistro(raiz.toUtf8() + "a.jpg", "2001/01/01 00:00:00", " 1 ")
        + fRegistro(raiz.toUtf8() + "b.jpg", "2002/02/02 00:00:00", " 2 ");
    fEscribir(raiz + "Lumetra.dat", antes);
    // Fixes the clock so the copy's name is known: 2024-03-09 08:07:06 gives the suffix
    // 20240309080706. A file of that name is put there first, which forces the new copy on to
    // ".1".
    plataforma.ahora = QDateTime(QDate(2024, 3, 9), QTime(8, 7, 6));
    fEscribir(raiz + "Lumetra.dat.20240309080706", "copia anterior");
    CatalogueFile datos(plataforma, raiz, true);
    QString strError;
    ASSERT_TRUE(datos.fActualizarDatos(
        {{raiz + "b.jpg", raiz + "20090715_b.jpg"}}, QDateTime(QDate(2009, 7, 15), QTime(10, 0)), &strError))
        << strError.toStdString();
    EXPECT_EQ(fLeer(raiz + "Lumetra.dat.20240309080706"), "copia anterior");
    EXPECT_EQ(datos.strUltimaCopia(), raiz + "Lumetra.dat.20240309080706.1");
    // The copy holds the bytes from before the rewrite. With the earlier copy and the catalogue
    // itself that makes the three files counted below.
    EXPECT_EQ(fLeer(raiz + "Lumetra.dat.20240309080706.1"), antes);
    EXPECT_EQ(fLeer(raiz + "Lumetra.dat"),
        fRegistro(raiz.toUtf8() + "a.jpg", "2001/01/01 00:00:00", " 1 ")
            + fRegistro(raiz.toUtf8() + "20090715_b.jpg", "2009/07/15 10:00:00", " 2 "));
    // Nothing else is left in the root: no temporary file.
    EXPECT_EQ(QDir(raiz).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // A second rewrite in the same second finds the next free suffix.
    ASSERT_TRUE(datos.fActualizarDatos({}, QDateTime(QDate(2009, 7, 15), QTime(10, 0))));
    // A copy is made even when there are no pairs. The clock has not moved, so the plain name and
    // ".1" are both taken.
    EXPECT_EQ(datos.strUltimaCopia(), raiz + "Lumetra.dat.20240309080706.2");
}

TEST_F(DatosEnDisco, ReescrituraFallidaDejaElCatalogo)
{
    CatalogueFile datos(plataforma, raiz, true);
    QString strError;
    EXPECT_FALSE(datos.fActualizarDatos({}, QDateTime::currentDateTime(), &strError));
    EXPECT_TRUE(strError.startsWith("2: ")) << strError.toStdString(); // no catalogue to rewrite
    // A failed rewrite leaves neither a copy nor an empty catalogue behind.
    EXPECT_TRUE(QDir(raiz).entryList(QDir::Files | QDir::Hidden).isEmpty());

    fEscribir(raiz + "Lumetra.dat", fRegistro("/r/a.jpg"));
    CatalogueFile sinPermiso(plataforma, raiz, false);
    EXPECT_FALSE(
        sinPermiso.fActualizarDatos({{"/r/a.jpg", "/r/b.jpg"}}, QDateTime::currentDateTime(), &strError));
    EXPECT_EQ(fLeer(raiz + "Lumetra.dat"), fRegistro("/r/a.jpg"));
    // The refusal comes before any copy is left: the catalogue is the only file.
    EXPECT_EQ(QDir(raiz).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
