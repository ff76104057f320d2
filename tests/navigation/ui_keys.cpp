// SPDX-License-Identifier: GPL-3.0-or-later
// The key map, the toolbar, the advance modes and their indicator, the go-to-date box, the selection
// entries and the wheel, driven as a user drives them, over a list in memory.

#include "NavigationFake.h"
#include "commands/NavigationCommands.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lumetra;
using lumetra::test::FakePlatform;
using lumetra::test::NavigationFake;

namespace {

// Builds the real NavigationCommands over a fake host, with menus and a toolbar made by hand. Keys
// go in through fTecla or as Qt events, and the effects are read from what the host and the
// platform record: steps, zooms, drawn rows and log lines.
class Keys : public ::testing::Test {
protected:
    Keys()
        : host(platform)
    {
        menuAvance = barraMenu.addMenu(QStringLiteral("[avance]"));
        quitar = new QAction(QStringLiteral("Quitar Filtro"), &barraMenu);
        for (int i = 0; i < 4; ++i)
            seleccion.push_back(new QAction(&barraMenu));
        // The host's window owns the toolbar, while the menu bar owns the actions above; the
        // fixture keeps plain pointers to them.
        barra = new QToolBar(&host.ventana);
        // The toolbar already has one entry when the commands are built, so theirs follow it and
        // the positions used below count from this one.
        barra->addAction(QStringLiteral("ThumbNail"))->setCheckable(true);
        NavigationMenus m;
        m.mnuAVance = menuAvance;
        m.mnuOpcionesQuitarFiltro = quitar;
        m.mnuSeleccion = seleccion;
        m.toolBar = barra;
        // Built last, once the host and the menus it is given are ready.
        comandos = std::make_unique<NavigationCommands>(host, m);
    }

    // Returns whether the key map consumed the key, which is separate from whether a command ran.
    bool fTecla(int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& t = {})
    {
        return comandos->teclas().fKeyDown(k, m, t);
    }
    // Presses "<" until the mode is reached. The list must have rows and the mode must lie between
    // 0 and 5: on an empty list the key does nothing, and the loop would not end.
    void fModo(int intModo)
    {
        while (comandos->avance().intModoAvance() != intModo)
            fTecla(Qt::Key_Less);
    }

    FakePlatform platform;
    NavigationFake host;
    QMenuBar barraMenu;
    QMenu* menuAvance;
    QAction* quitar;
    QVector<QAction*> seleccion;
    QToolBar* barra;
    // Declared last so that it is destroyed first, while the host, menus and toolbar it works on
    // still exist.
    std::unique_ptr<NavigationCommands> comandos;
};

} // namespace

TEST_F(Keys, EmptyListRunsNothingAndConsumesNothing)
{
    for (int k : {int(Qt::Key_Return), int(Qt::Key_Escape), int(Qt::Key_A), int(Qt::Key_D), int(Qt::Key_F),
             int(Qt::Key_I), int(Qt::Key_J), int(Qt::Key_M), int(Qt::Key_N), int(Qt::Key_Plus),
             int(Qt::Key_Minus), int(Qt::Key_F11), int(Qt::Key_F12), int(Qt::Key_Less), int(Qt::Key_5)})
        EXPECT_FALSE(fTecla(k)) << k;
    EXPECT_TRUE(host.pasos.empty());
    EXPECT_TRUE(host.zooms.empty());
    EXPECT_EQ(host.intExif, 0);
    EXPECT_FALSE(host.bolMiniaturas);
    // The "<" key was among those pressed, and the mode is still 0.
    EXPECT_EQ(comandos->avance().intModoAvance(), 0);
    EXPECT_TRUE(platform.registro.isEmpty());
}

TEST_F(Keys, StepsFollowShiftAloneAndTheMode)
{
    host.fFilas({"2008/03/10 10:00:00", "2008/03/20 10:00:00", "2008/04/02 10:00:00", "2008/04/03 10:00:00"});
    // Steps are 1 first, 2 previous, 3 next and 4 last. Shift by itself turns previous into first
    // and next into last; Shift with Ctrl or Alt counts as no Shift, so Shift+Ctrl+F12 is 3 again.
    struct Caso {
        int tecla;
        Qt::KeyboardModifiers m;
        int paso;
    } casos[] = {
        {Qt::Key_F11, Qt::NoModifier, 2},
        {Qt::Key_F11, Qt::ShiftModifier, 1},
        {Qt::Key_F12, Qt::NoModifier, 3},
        {Qt::Key_F12, Qt::ShiftModifier, 4},
        {Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier, 3},
        {Qt::Key_F11, Qt::ShiftModifier | Qt::AltModifier, 2},
    };
    for (const Caso& c : casos) {
        // The host adds each step to one list, so it is emptied to see the step of this key alone.
        host.pasos.clear();
        EXPECT_TRUE(fTecla(c.tecla, c.m));
        EXPECT_EQ(host.pasos, std::vector<int> {c.paso}) << c.tecla << " " << int(c.m);
    }
    // Mes: F12 from the first row lands on the first April row; the toolbar's Anterior comes back.
    fModo(4);
    host.pasos.clear();
    EXPECT_TRUE(fTecla(Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier));
    EXPECT_EQ(host.contexto.currentRow(), 2);
    // Toolbar positions count from 1 and include separators: ThumbNail, separator, Primera,
    // Anterior, so 4 is Anterior. From row 2 it goes back to row 1, the last row of March.
    comandos->teclas().fBoton(4);
    EXPECT_EQ(host.contexto.currentRow(), 1);
    comandos->teclas().fBoton(6);
    // Position 6 is Última. The two moves by month did not go through the host's steps, so the
    // list holds just this 4: first and last stay plain steps in any mode tried here.
    EXPECT_EQ(host.pasos, std::vector<int> {4});
    EXPECT_TRUE(host.pasos.size() == 1 && !host.contexto.moving());
}

TEST_F(Keys, ModeCycleAndIndicator)
{
    host.fFilas({"2008/03/10 10:00:00"});
    EXPECT_FALSE(menuAvance->menuAction()->isVisible());
    QStringList titulos;
    // Six presses go through the five modes and back to 0, where the indicator is hidden; a hidden
    // menu is noted as "-".
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(fTecla(Qt::Key_Less));
        titulos << (menuAvance->menuAction()->isVisible() ? menuAvance->title() : QStringLiteral("-"));
    }
    EXPECT_EQ(titulos,
        (QStringList {"[Avance por CARPETA]", "[Avance por DÍA]", "[Avance por SEMANA]", "[Avance por MES]",
            "[Avance por AÑO]", "-"}));
    // The same key with Shift types ">" and also cycles; so does the key by its scan code alone.
    EXPECT_TRUE(fTecla(Qt::Key_Greater, Qt::ShiftModifier));
    EXPECT_TRUE(comandos->teclas().fKeyDown(Qt::Key_unknown, Qt::NoModifier, {}, 94));
    // The two presses above took the mode from 0 to 2. Esc then returns to 0 at once, without
    // going through the remaining modes.
    EXPECT_EQ(comandos->avance().intModoAvance(), 2);
    EXPECT_TRUE(fTecla(Qt::Key_Escape));
    EXPECT_EQ(comandos->avance().intModoAvance(), 0);
    EXPECT_FALSE(menuAvance->menuAction()->isVisible());
}

TEST_F(Keys, CommandKeysAndTheirSlots)
{
    host.fFilas({"2008/03/10 10:00:00", "2008/03/11 10:00:00"});
    // Keys whose commands are not wired yet, and letters with no command: consumed, nothing runs.
    for (int k : {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_E, Qt::Key_W, Qt::Key_N, Qt::Key_Z, Qt::Key_0})
        EXPECT_TRUE(fTecla(k)) << k;
    EXPECT_TRUE(fTecla(Qt::Key_Ntilde, Qt::NoModifier, QStringLiteral("ñ")));
    EXPECT_TRUE(fTecla(Qt::Key_Exclam, Qt::ShiftModifier, QStringLiteral("!")));
    // Shift on its own and the keypad's 5 are left for others to handle, unlike the 0 of the main
    // keys, which is consumed above.
    EXPECT_FALSE(fTecla(Qt::Key_Shift, Qt::ShiftModifier));
    EXPECT_FALSE(fTecla(Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5")));
    EXPECT_TRUE(platform.registro.isEmpty());

    QStringList llamadas;
    // A reference to the table the key map reads, so slots filled now, after construction, take
    // effect at the next key press.
    CommandTable& t = comandos->comandos();
    t.mnuBaulAnadir = [&] { llamadas << "A"; };
    t.mnuBaulAbrir = [&] { llamadas << "B"; };
    t.mnuAbrirCarpetaContenedora = [&] { llamadas << "C"; };
    t.fBuscarFechaIncorrecta = [&] { llamadas << "E"; };
    // The argument carries the modifiers: 0 for W alone, 1 with Shift, 3 with Shift and Ctrl. B,
    // by contrast, runs with Ctrl held too.
    t.fModificarFecha = [&](int m) { llamadas << QStringLiteral("W%1").arg(m); };
    fTecla(Qt::Key_A);
    fTecla(Qt::Key_B, Qt::ControlModifier);
    fTecla(Qt::Key_C);
    fTecla(Qt::Key_E);
    fTecla(Qt::Key_W);
    fTecla(Qt::Key_W, Qt::ShiftModifier);
    fTecla(Qt::Key_W, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(llamadas, (QStringList {"A", "B", "C", "E", "W0", "W1", "W3"}));

    EXPECT_TRUE(fTecla(Qt::Key_I));
    EXPECT_EQ(host.intExif, 1);
    EXPECT_TRUE(fTecla(Qt::Key_M));
    EXPECT_TRUE(host.bolMiniaturas);
    // Return opens the file of the selected row, here row 1, so the log names f1.jpg.
    host.seleccionada = 1;
    EXPECT_TRUE(fTecla(Qt::Key_Return));
    EXPECT_EQ(platform.registro, QStringList {"Abrir /r/f1.jpg"});
}

TEST_F(Keys, PlusAndMinus)
{
    host.fFilas({"2008/03/10 10:00:00"});
    // Thumbnail sizes run from index 0 to 2 and stop at both ends. Zoom doubles and halves: 200
    // goes to 400, 25 to 12.5. At 400 plus does nothing, at 12 minus does nothing, and from 0
    // either key gives 100.
    struct Caso {
        bool miniaturas;
        int antes; // thumbnail size index, or zoom
        int tecla;
        Qt::KeyboardModifiers m;
        double despues; // -1: nothing
    } casos[] = {
        {true, 1, Qt::Key_Plus, Qt::KeypadModifier, 2},
        {true, 2, Qt::Key_Plus, Qt::KeypadModifier, -1},
        {true, 0, Qt::Key_Minus, Qt::KeypadModifier, -1},
        {true, 1, Qt::Key_Minus, Qt::NoModifier, 0},
        {false, 0, Qt::Key_Plus, Qt::KeypadModifier, 100},
        {false, 0, Qt::Key_Minus, Qt::KeypadModifier, 100},
        {false, 200, Qt::Key_Plus, Qt::NoModifier, 400},
        {false, 400, Qt::Key_Plus, Qt::KeypadModifier, -1},
        {false, 12, Qt::Key_Minus, Qt::KeypadModifier, -1},
        {false, 25, Qt::Key_Minus, Qt::KeypadModifier, 12.5},
    };
    for (const Caso& c : casos) {
        host.bolMiniaturas = c.miniaturas;
        host.zooms.clear();
        if (c.miniaturas)
            host.intTamMini = c.antes;
        else
            host.intZoom = c.antes;
        EXPECT_TRUE(fTecla(c.tecla, c.m));
        // A key without effect still counts as consumed. It leaves the size index as it was, or
        // the list of requested zooms empty.
        if (c.miniaturas)
            EXPECT_EQ(host.intTamMini, c.despues < 0 ? c.antes : int(c.despues)) << c.antes;
        else
            EXPECT_EQ(host.zooms, c.despues < 0 ? std::vector<double> {} : std::vector<double> {c.despues})
                << c.antes;
    }
}

TEST_F(Keys, KeysReachTheMapWhateverHasTheFocus)
{
    host.fFilas({"2008/03/10 10:00:00", "2008/03/11 10:00:00"});
    // A list view with text items has its own search by typed letter, which would compete with the
    // key map for the same keys.
    QStandardItemModel modelo;
    for (const char* s : {"alfa", "beta", "gamma"})
        modelo.appendRow(new QStandardItem(QString::fromLatin1(s)));
    host.lista->setModel(&modelo);
    host.lista->setCurrentIndex(modelo.index(0, 0));
    host.ventana.show();
    host.lista->setFocus();
    // The list's type-ahead would jump to "gamma"; the map takes the letter first.
    QTest::keyClick(host.lista, Qt::Key_G);
    // The current row did not move to "gamma", so the view did not receive the letter.
    EXPECT_EQ(host.lista->currentIndex().row(), 0);
    QTest::keyClick(host.lista, Qt::Key_Less);
    EXPECT_EQ(comandos->avance().intModoAvance(), 1);
    // While the window is busy keys are dropped.
    host.ventana.setEnabled(false);
    QTest::keyClick(&host.ventana, Qt::Key_Less);
    host.ventana.setEnabled(true);
    // Still 1: the key sent to the disabled window was dropped, not kept for later.
    EXPECT_EQ(comandos->avance().intModoAvance(), 1);
    // Detaches the list from the model, which is local to this test while the list belongs to the
    // fixture.
    host.lista->setModel(nullptr);
}

TEST_F(Keys, HeldF12NeverNestsAndEndsOnTheCurrentPage)
{
    QStringList fechas;
    for (int i = 0; i < 100000; ++i)
        fechas << QStringLiteral("2008/03/10 10:00:00");
    host.fFilas(fechas);
    host.bolMiniaturas = true;
    host.pagina = 0;
    host.ventana.show();
    host.lista->setFocus();
    // Auto-repeat: every draw finds more F12 presses waiting.
    int intPendientes = 200;
    // Runs whenever the host draws and queues up to three more presses, so keys arrive faster than
    // draws finish. If a move handled waiting keys while it ran, these would start moves inside
    // it. The event queue owns and deletes the posted events.
    host.alMostrar = [&] {
        for (int i = 0; i < 3 && intPendientes > 0; ++i, --intPendientes)
            QCoreApplication::postEvent(
                host.lista, new QKeyEvent(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier, QString(), true));
    };
    QTest::keyClick(host.lista, Qt::Key_F12);
    // Presses are queued only by a draw, so the loop presses again until the 200 have been handed
    // out; the remaining events are then processed below.
    while (intPendientes > 0)
        QTest::keyClick(host.lista, Qt::Key_F12);
    QCoreApplication::processEvents();
    // The host's count of draws running inside one another: 1 means that none started within
    // another.
    EXPECT_EQ(host.intMaxDentro, 1);
    EXPECT_TRUE(host.ventana.isEnabled());
    EXPECT_FALSE(host.contexto.moving());
    // The page on screen must be the one that holds the current row, row number divided by buttons
    // per page, even after presses that were dropped.
    EXPECT_EQ(host.pagina, host.contexto.currentRow() / host.intPorPagina);
    EXPECT_GT(host.mostradas.size(), 1u);
}

TEST_F(Keys, GoToDateBoxComesBackUntilValidOrEmpty)
{
    host.fFilas({"2007/01/01 10:00:00", "2008/03/10 10:00:00", "2008/03/15 10:00:00"});
    // Four refused answers and a good one: seven digits, 31 February, the year 99, letters, then
    // 11 March 2008. Each refusal opens the box again with the refused text in it, so the log has
    // five boxes.
    for (const char* r : {"3102200", "31022008", "01010099", "abcdefgh", "11032008"})
        platform.fResponderTexto(QString::fromLatin1(r));
    EXPECT_TRUE(fTecla(Qt::Key_D));
    EXPECT_EQ(platform.registro,
        (QStringList {"InputBox{} Ir a la fecha (ddmmyyyy): []",
            "InputBox{} Ir a la fecha (ddmmyyyy): [3102200]",
            "InputBox{} Ir a la fecha (ddmmyyyy): [31022008]",
            "InputBox{} Ir a la fecha (ddmmyyyy): [01010099]",
            "InputBox{} Ir a la fecha (ddmmyyyy): [abcdefgh]"}));
    // No file is dated 11 March, so the move goes to the first row after it, 15 March, not to the
    // nearer 10 March.
    EXPECT_EQ(host.mostradas, std::vector<qint64> {2});
    EXPECT_FALSE(host.contexto.moving());

    // Later than every file: the last row, which is current already, so nothing; an empty answer
    // ends the box.
    platform.registro.clear();
    platform.fResponderTexto(QStringLiteral("01012100"));
    platform.fResponderTexto(QString());
    fTecla(Qt::Key_D);
    fTecla(Qt::Key_D);
    // Still the single earlier draw. The two log entries are one box for each press, the second
    // ended by the empty answer.
    EXPECT_EQ(host.mostradas, std::vector<qint64> {2});
    EXPECT_EQ(platform.registro.size(), 2);
    // Another move running: the box does not open.
    const ListContext::MoveGuard enCurso(host.contexto);
    fTecla(Qt::Key_D);
    EXPECT_EQ(platform.registro.size(), 2);
}

TEST_F(Keys, SelectionEntries)
{
    QStringList fechas;
    for (int i = 0; i < 30; ++i)
        fechas << QStringLiteral("2008/03/10 10:00:00");
    host.fFilas(fechas);
    // Collects the indexes of the ticked rows in list order, so that each entry's effect can be
    // compared as a whole.
    auto fMarcadas = [&] {
        std::vector<int> v;
        for (qint64 i = 0; i < host.filas.rowTotal(); ++i)
            if (host.filas.isTicked(i))
                v.push_back(int(i));
        return v;
    };
    EXPECT_EQ(seleccion[1]->text(), QStringLiteral("Seleccionar Pantalla"));
    // No page drawn yet: nothing to tick.
    seleccion[1]->trigger();
    EXPECT_TRUE(fMarcadas().empty());
    // Pages count from 0: page 2 starts at row 24, and its twelve places would reach row 35, but
    // the list ends at 29. Just six rows are ticked.
    host.pagina = 2; // rows 25 to 30 of 30, twelve buttons a page
    host.contexto.setCurrentRow(27);
    seleccion[1]->trigger();
    EXPECT_EQ(fMarcadas(), (std::vector<int> {24, 25, 26, 27, 28, 29}));
    // Ticking draws again around the current row, 27, and does not move to the first row of the
    // page.
    EXPECT_EQ(host.mostradas.back(), 27);
    EXPECT_FALSE(host.reconstruidas.back());
    // The fourth entry inverts the ticks: 30 rows less 6 leaves 24, and a second use gives back
    // the same six.
    seleccion[3]->trigger();
    EXPECT_EQ(fMarcadas().size(), 24u);
    seleccion[3]->trigger();
    EXPECT_EQ(fMarcadas(), (std::vector<int> {24, 25, 26, 27, 28, 29}));
    // The first entry ticks the whole list, not just the page; the third, below, clears it.
    seleccion[0]->trigger();
    EXPECT_EQ(fMarcadas().size(), 30u);
    seleccion[2]->trigger();
    EXPECT_TRUE(fMarcadas().empty());
    host.filas.fColumnas();
    // The number of draws so far. After the call above, none of the four entries may add another.
    const size_t n = host.mostradas.size();
    for (QAction* a : seleccion)
        a->trigger();
    EXPECT_EQ(host.mostradas.size(), n);
}

TEST_F(Keys, ToolbarPositionsAndShortcutList)
{
    const QList<QAction*> a = barra->actions();
    // An assertion, because the triggers below use fixed indexes into this list.
    ASSERT_EQ(a.size(), 10);
    QStringList nombres;
    for (QAction* x : a)
        nombres << (x->isSeparator() ? QStringLiteral("|") : x->text());
    // Separators take a place too, so the index here is one less than the position given to
    // fBoton: Anterior is at 3 and has position 4. The tenth entry is not compared by text.
    EXPECT_EQ(nombres.mid(0, 9),
        (QStringList {
            "ThumbNail", "|", "Primera", "Anterior", "Siguiente", "Última", "|", "Información EXIF", "|"}));
    QToolButton* teclas = comandos->barra()->btnTeclas;
    EXPECT_EQ(teclas->toolTip(), QStringLiteral("Teclas de acceso rápido."));
    QStringList textos;
    for (QAction* x : teclas->menu()->actions())
        textos << x->text();
    // Fixes the size before entries up to 21 are read.
    ASSERT_EQ(textos.size(), 22);
    EXPECT_EQ(textos[0], QStringLiteral("[A]: Añadir al Baúl."));
    EXPECT_EQ(textos[7], QStringLiteral("[+]: Aumenta zoom o tamaño thumbnail."));
    EXPECT_EQ(textos[8], QStringLiteral("[-]: Reduce zoom o tamaño thumbnail."));
    EXPECT_EQ(textos[12], QStringLiteral("Shift + [F11]: Ir al inicio."));
    EXPECT_EQ(textos[14], QStringLiteral("Shift + [F12]: Ir al final."));
    EXPECT_EQ(textos[21], QStringLiteral("[E]: Buscar la primera fecha incorrecta."));
    // A pixmap loaded from a missing or unreadable resource is null, so this shows that the four
    // button images are built in.
    for (const char* n : {"btnPrimera", "btnAnterior", "btnSiguiente", "btnUltima"})
        EXPECT_FALSE(QPixmap(QStringLiteral(":/lumetra/%1.png").arg(QLatin1String(n))).isNull()) << n;

    // The buttons stand for keys: nothing on an empty list, the step otherwise.
    a[7]->trigger();
    a[2]->trigger();
    EXPECT_EQ(host.intExif, 0);
    EXPECT_TRUE(host.pasos.empty());
    host.fFilas({"2008/03/10 10:00:00"});
    // Index 7 is the EXIF entry, 2 is Primera and 5 is Última. The same triggers did nothing
    // above, while the list was empty.
    a[7]->trigger();
    a[2]->trigger();
    a[5]->trigger();
    EXPECT_EQ(host.intExif, 1);
    EXPECT_EQ(host.pasos, (std::vector<int> {1, 4}));
}

TEST_F(Keys, WheelStepsPagesAndZooms)
{
    // One step is 120 units, and the rest is carried over: 60 and 60 make 1. Then -30 and -250
    // make -280, which gives -2 and leaves -40. A turn of direction drops that rest: 360 gives 3,
    // where 320 would give 2.
    WheelSteps r;
    EXPECT_EQ(r.fSumar(60), 0);
    EXPECT_EQ(r.fSumar(60), 1);
    EXPECT_EQ(r.fSumar(-30), 0);
    EXPECT_EQ(r.fSumar(-250), -2);
    EXPECT_EQ(r.fSumar(360), 3);

    host.fFilas({"2008/03/10 10:00:00"});
    host.bolMiniaturas = true;
    QWidget pagina(&host.ventana);
    pagina.setObjectName(QStringLiteral("lblFondo"));
    QWidget vista(&host.ventana);
    vista.setObjectName(QStringLiteral("imgFoto"));
    host.ventana.show();
    // Sends a wheel event with just an angle, no pixel distance, straight to the widget. Delivery
    // is immediate, so the host's records can be read on return.
    auto fRueda = [](QWidget& w, int angulo, Qt::KeyboardModifiers m) {
        QWheelEvent e(QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angulo), Qt::NoButton,
            m, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &e);
    };
    for (int i = 0; i < 4; ++i)
        fRueda(pagina, -30, Qt::NoModifier); // a touchpad's small events: one step
    fRueda(pagina, 240, Qt::NoModifier);
    // Four times -30 add up to -120, one step to the next page; 240 the other way is two steps
    // back.
    EXPECT_EQ(host.pasos, (std::vector<int> {3, 2, 2}));
    host.bolMiniaturas = false;
    host.intZoom = 100;
    // Over the photo the wheel zooms only with Ctrl held, so this turn must leave the list of
    // zooms empty.
    fRueda(vista, 120, Qt::NoModifier);
    EXPECT_TRUE(host.zooms.empty());
    fRueda(vista, 120, Qt::ControlModifier);
    fRueda(vista, -120, Qt::ControlModifier);
    // The first turn doubles 100 to 200, and the second halves that 200 back to 100.
    EXPECT_EQ(host.zooms, (std::vector<double> {200, 100}));
}
