#include "PanelPrueba.h"

namespace lumetra::test {

namespace {
class Pagina : public PanelPrueba { };
} // namespace

// A button that takes a new row on a page change (no rebuild) starts with an empty caption: a photo
// never reads "(No existe)" or "(No disponible)" because of the file the button showed before.
TEST_F(Pagina, ButtonTakingANewRowLosesTheOldCaption)
{
    QStringList rutas {dir.filePath(QStringLiteral("no_esta.JPG")),
        fArchivo(QStringLiteral("basura.JPG"), QByteArray(3000, 'x'))};
    for (int i = 2; i < 14; ++i)
        rutas << fFoto(QStringLiteral("f%1.JPG").arg(i), 64, 48);
    fFilas(rutas);
    fCrear(); // 12 buttons a page
    host.fMostrarFila(0, true, true);
    QList<RejillaBoton*> b = fBotones();
    ASSERT_EQ(b.size(), 12);
    ASSERT_EQ(b[0]->text(), QStringLiteral("(No existe)"));
    ASSERT_EQ(b[1]->text(), QStringLiteral("(No disponible)"));

    host.fMostrarFila(12, false, true); // rows 12 and 13 are photos
    EXPECT_EQ(b[0]->lngTag, 12);
    EXPECT_TRUE(b[0]->text().isEmpty()) << b[0]->text().toStdString();
    EXPECT_TRUE(b[1]->text().isEmpty()) << b[1]->text().toStdString();
    EXPECT_FALSE(b[0]->imagen().isNull());
    EXPECT_TRUE(b[2]->isHidden());

    host.fMostrarFila(0, false, true); // and back: the captions are made again
    EXPECT_EQ(b[0]->text(), QStringLiteral("(No existe)"));
    EXPECT_EQ(b[1]->text(), QStringLiteral("(No disponible)"));
    EXPECT_TRUE(b[2]->text().isEmpty());
}

} // namespace lumetra::test
