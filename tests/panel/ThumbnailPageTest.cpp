// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelFixture.h"
#include "imaging/ImageLimits.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <thread>
#include <utility>

namespace lumetra::test {

namespace {
// Thumbnails go to a cache of the test's own. The page is drawn as on a one-processor machine, the
// hardest case for a page that fills in around a slow file: the panel's pool counts the processors
// of the thread that makes it, and its workers run on them.
class ThumbnailPage : public PanelFixture {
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

// The budget shrunk to 2 MB with all but 100 KB of it held: a slow photo's decode (about 1.5 MB)
// waits in it, a small one's (a few KB) runs. fSoltar() gives the bytes back; should the draw never
// let the window run to do it, that happens after five seconds all the same. The budget's own size
// comes back when the hold goes.
class ReservaDePresupuesto {
public:
    ReservaDePresupuesto()
        : m_budget(DecodeBudget::instance())
        , m_total(m_budget.total())
    {
        m_budget.setTotal(2'000'000);
        m_retenido = m_budget.acquire(kRetenido);
        m_reloj = std::thread([this] {
            std::unique_lock l(m_mutex);
            m_soltado.wait_for(l, std::chrono::seconds(5), [this] { return m_suelto; });
            l.unlock();
            fSoltar();
        });
    }
    ~ReservaDePresupuesto()
    {
        fSoltar();
        m_reloj.join();
        m_budget.setTotal(m_total);
    }
    bool bolRetenido() const { return m_retenido; }
    void fSoltar()
    {
        {
            std::lock_guard l(m_mutex);
            if (std::exchange(m_suelto, true))
                return;
        }
        m_soltado.notify_all();
        if (m_retenido)
            m_budget.release(kRetenido);
    }

private:
    static constexpr std::int64_t kRetenido = 1'900'000;
    DecodeBudget& m_budget;
    std::int64_t m_total;
    bool m_retenido = false;
    std::mutex m_mutex;
    std::condition_variable m_soltado;
    bool m_suelto = false;
    std::thread m_reloj;
};
} // namespace

// A button that takes a new row on a page change (no rebuild) starts with an empty caption: a photo
// never reads "(No existe)" or "(No disponible)" because of the file the button showed before.
TEST_F(ThumbnailPage, ButtonTakingANewRowLosesTheOldCaption)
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
TEST_F(ThumbnailPage, ResultsGoUpAsTheyArrive)
{
    const QString lenta = fFoto(QStringLiteral("lenta.JPG"), 4000, 3000);
    QStringList rutas {lenta};
    for (int i = 1; i < 4; ++i)
        rutas << fFoto(QStringLiteral("f%1.JPG").arg(i), 64, 48);
    fFilas(rutas);
    fCrear();

    // Only the small photos can run until the budget is let go.
    auto reserva = std::make_unique<ReservaDePresupuesto>();
    ASSERT_TRUE(reserva->bolRetenido());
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
            reserva->fSoltar();
        }
    });
    sondeo.start(5);
    host.fMostrarFila(0, true, true);
    reserva.reset();

    EXPECT_TRUE(bolVistas);
    const QList<ThumbnailButton*> b = fBotones();
    EXPECT_EQ(b[0]->tag, 0); // complete when the draw returns
    EXPECT_FALSE(b[0]->picture().isNull());
    EXPECT_TRUE(b[0]->text().isEmpty());
}

// A message waits for the buttons before it: the missing file's warning on button 1 and the
// generator's error on button 3 come after the slow photo of button 0 is up, and in that order,
// while the photo of button 2, which has no message, goes up before. Button 3's row names a file
// of the working folder without a folder part, which the generator refuses (and the window reports).
TEST_F(ThumbnailPage, MessagesStayInPageOrder)
{
    const QString lenta = fFoto(QStringLiteral("lenta.JPG"), 4000, 3000);
    const QString sinCarpeta = QStringLiteral("suelta.JPG");
    const QString previa = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    fFoto(sinCarpeta, 64, 48);
    fFilas({lenta, dir.filePath(QStringLiteral("no_esta.JPG")), fFoto(QStringLiteral("f2.JPG"), 64, 48),
        sinCarpeta});
    fCrear();
    auto reserva = std::make_unique<ReservaDePresupuesto>();
    ASSERT_TRUE(reserva->bolRetenido());
    bool bolTerceraAntes = false, bolAvisoTrasLaPrimera = false, bolErrorTrasElAviso = false;
    host.alAvisar = [&] { bolAvisoTrasLaPrimera = fBotones()[0]->tag == 0; };
    plataforma.alMostrarMensaje
        = [&](const QString&) { bolErrorTrasElAviso = host.avisos == 1 && fBotones()[0]->tag == 0; };
    QTimer sondeo;
    QObject::connect(&sondeo, &QTimer::timeout, [&] {
        const QList<ThumbnailButton*> b = fBotones();
        if (b[2]->tag == 2) {
            bolTerceraAntes = host.avisos == 0 && plataforma.registro.isEmpty() && b[0]->tag != 0;
            sondeo.stop();
            reserva->fSoltar();
        }
    });
    sondeo.start(5);
    host.fMostrarFila(0, true, true);
    reserva.reset();
    ASSERT_TRUE(QDir::setCurrent(previa));

    EXPECT_TRUE(bolTerceraAntes);
    EXPECT_EQ(host.avisos, 1);
    EXPECT_TRUE(bolAvisoTrasLaPrimera);
    EXPECT_EQ(fBotones()[1]->text(), QStringLiteral("(No existe)"));
    EXPECT_EQ(plataforma.registro,
        QStringList {QStringLiteral("MsgBox[Exclamation,Ok] Error al generar el Thumbnail: ") + sinCarpeta});
    EXPECT_TRUE(bolErrorTrasElAviso);
}

} // namespace lumetra::test
