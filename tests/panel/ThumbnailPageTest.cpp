// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelFixture.h"
#include "imaging/ImageLimits.h"

#include <QFile>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <sched.h>
#include <thread>

namespace lumetra::test {

namespace {
// Thumbnails go to a cache of the test's own. The page is drawn as on a one-processor machine, the
// hardest case for a page that fills in around a slow file: the panel's pool counts the processors
// of the thread that makes it, and its workers run on them.
class Pagina : public PanelFixture {
protected:
    QByteArray previo;
    cpu_set_t cpus;
    bool bolUnProcesador = false;
    void SetUp() override
    {
        if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
            cpu_set_t uno;
            CPU_ZERO(&uno);
            for (int c = 0; c < CPU_SETSIZE; ++c) {
                if (CPU_ISSET(c, &cpus)) {
                    CPU_SET(c, &uno);
                    break;
                }
            }
            bolUnProcesador = sched_setaffinity(0, sizeof uno, &uno) == 0;
        }
        ASSERT_TRUE(bolUnProcesador);
        PanelFixture::SetUp();
        previo = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    }
    void TearDown() override
    {
        qputenv("XDG_CACHE_HOME", previo);
        PanelFixture::TearDown();
        if (bolUnProcesador)
            sched_setaffinity(0, sizeof cpus, &cpus);
    }
};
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
    QList<ThumbnailButton*> b = fBotones();
    ASSERT_EQ(b.size(), 12);
    ASSERT_EQ(b[0]->text(), QStringLiteral("(No existe)"));
    ASSERT_EQ(b[1]->text(), QStringLiteral("(No disponible)"));

    host.fMostrarFila(12, false, true); // rows 12 and 13 are photos
    EXPECT_EQ(b[0]->tag, 12);
    EXPECT_TRUE(b[0]->text().isEmpty()) << b[0]->text().toStdString();
    EXPECT_TRUE(b[1]->text().isEmpty()) << b[1]->text().toStdString();
    EXPECT_FALSE(b[0]->picture().isNull());
    EXPECT_TRUE(b[2]->isHidden());

    host.fMostrarFila(0, false, true); // and back: the captions are made again
    EXPECT_EQ(b[0]->text(), QStringLiteral("(No existe)"));
    EXPECT_EQ(b[1]->text(), QStringLiteral("(No disponible)"));
    EXPECT_TRUE(b[2]->text().isEmpty());
}

// While one thumbnail is still being made (here: held back by the decode budget), the others are
// already on their buttons and the window repaints; the draw returns once the page is complete.
TEST_F(Pagina, ResultsGoUpAsTheyArrive)
{
    const QString lenta = fFoto(QStringLiteral("lenta.JPG"), 4000, 3000);
    QStringList rutas {lenta};
    for (int i = 1; i < 4; ++i)
        rutas << fFoto(QStringLiteral("f%1.JPG").arg(i), 64, 48);
    fFilas(rutas);
    fCrear();

    // The slow photo's decode needs about 1.5 MB of the budget, a small one a few KB: with all but
    // 100 KB held here, only the small ones can run.
    DecodeBudget& budget = DecodeBudget::instance();
    const std::int64_t total = budget.total();
    budget.setTotal(2'000'000);
    ASSERT_TRUE(budget.acquire(1'900'000));
    std::atomic<bool> suelto {false};
    const auto soltar = [&] {
        if (!suelto.exchange(true))
            budget.release(1'900'000);
    };
    // Should the draw never let the window run, the photo is let go after a while all the same.
    std::thread reserva([&] {
        for (int i = 0; i < 500 && !suelto; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        soltar();
    });

    bool bolVistas = false;
    QTimer sondeo;
    QObject::connect(&sondeo, &QTimer::timeout, [&] {
        const QList<ThumbnailButton*> b = fBotones();
        bool todas = true;
        for (int k = 1; k < 4; ++k)
            todas = todas && b[k]->tag == k && !b[k]->picture().isNull();
        if (todas) {
            bolVistas = b[0]->tag != 0; // the slow one is not there yet
            sondeo.stop();
            soltar();
        }
    });
    sondeo.start(5);
    host.fMostrarFila(0, true, true);
    reserva.join();
    budget.setTotal(total);

    EXPECT_TRUE(bolVistas);
    const QList<ThumbnailButton*> b = fBotones();
    EXPECT_EQ(b[0]->tag, 0); // complete when the draw returns
    EXPECT_FALSE(b[0]->picture().isNull());
    EXPECT_TRUE(b[0]->text().isEmpty());
}

// A message waits for the buttons before it: the missing file's warning on button 1 comes after the
// slow photo of button 0 is up, while the photo of button 2, which has no message, goes up before.
TEST_F(Pagina, MessagesStayInPageOrder)
{
    const QString lenta = fFoto(QStringLiteral("lenta.JPG"), 4000, 3000);
    fFilas({lenta, dir.filePath(QStringLiteral("no_esta.JPG")), fFoto(QStringLiteral("f2.JPG"), 64, 48)});
    fCrear();
    DecodeBudget& budget = DecodeBudget::instance();
    const std::int64_t total = budget.total();
    budget.setTotal(2'000'000);
    ASSERT_TRUE(budget.acquire(1'900'000));
    std::atomic<bool> suelto {false};
    const auto soltar = [&] {
        if (!suelto.exchange(true))
            budget.release(1'900'000);
    };
    std::thread reserva([&] {
        for (int i = 0; i < 500 && !suelto; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        soltar();
    });
    bool bolTerceraAntes = false, bolAvisoTrasLaPrimera = false;
    host.alAvisar = [&] { bolAvisoTrasLaPrimera = fBotones()[0]->tag == 0; };
    QTimer sondeo;
    QObject::connect(&sondeo, &QTimer::timeout, [&] {
        const QList<ThumbnailButton*> b = fBotones();
        if (b[2]->tag == 2) {
            bolTerceraAntes = host.avisos == 0 && b[0]->tag != 0;
            sondeo.stop();
            soltar();
        }
    });
    sondeo.start(5);
    host.fMostrarFila(0, true, true);
    reserva.join();
    budget.setTotal(total);

    EXPECT_TRUE(bolTerceraAntes);
    EXPECT_EQ(host.avisos, 1);
    EXPECT_TRUE(bolAvisoTrasLaPrimera);
    EXPECT_EQ(fBotones()[1]->text(), QStringLiteral("(No existe)"));
}

} // namespace lumetra::test
