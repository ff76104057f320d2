// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands in the main window: the menu entries a user chooses, over a real catalogue.
#include "FilesTestUtil.h"
#include "app/MainWindow.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/ExchangeFolder.h"
#include "catalogue/HelpPage.h"
#include "commands/FormDurnholm.h"
#include "support/FakePlatform.h"
#include "viewer/CatalogueView.h"
#include "viewer/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;

namespace {

// Builds a real main window over two small photos in a temporary folder, with a fake desktop that
// logs what it is asked to do, and drives it through menu entries and mouse clicks. Each test
// makes its own Started, whose constructor writes the photos, loads the window and last empties
// the log. What a test finds in registro therefore comes from its own actions.
struct Started {
    QTemporaryDir root, temp;
    FakePlatform desktop;
    // Declared last so that it is destroyed first, while the desktop and both folders still exist.
    std::unique_ptr<MainWindow> window;

    Started()
    {
        desktop.carpetaTemporal = temp.path() + '/';
        writeFile(root.path() + "/2009/IMG_1.JPG", "one", QDateTime(QDate(2009, 7, 15), QTime(10, 0)));
        writeFile(root.path() + "/2010/IMG_2.JPG", "two", QDateTime(QDate(2010, 1, 2), QTime(10, 0)));
        window
            = std::make_unique<MainWindow>(desktop, QStringList {"___" + root.path() + '/'}, "/nonexistent");
        // A constructor cannot use the ASSERT macros, which return on failure, so a failed load is
        // only reported and the test goes on.
        EXPECT_TRUE(window->fCargar());
        desktop.registro.clear();
    }
    MainMenu& menu() { return window->menu(); }
    QString baul() { return window->strRutaBaul(); }
};

} // namespace

TEST(WindowFileCommands, TheEntriesWorkFromTheMenusOfTheWindow)
{
    Started s;
    MainMenu& m = s.menu();
    for (QAction* a : {m.mnuBaulAnadir, m.mnuBaulAbrir, m.mnuAbrirCarpetaContenedora, m.mnuOpcionesCopiar,
             m.mnuOpcionesTotal, m.mnuOpcionesActualizar, m.mnuAyudaAyuda, m.mnuAyudaAcerca})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(m.mnuBaulVaciar->isEnabled());
    EXPECT_EQ(m.mnuBaul->title(), "&Baúl (0)");

    s.window->setTicked(1, true);
    m.mnuBaulAnadir->trigger();
    EXPECT_EQ(names(s.baul()), QStringList {"2010.01.02.IMG_2.JPG"});
    EXPECT_FALSE(s.window->isTicked(1));
    EXPECT_EQ(m.mnuBaul->title(), "&Baúl (1)");
    EXPECT_TRUE(m.mnuBaulVaciar->isEnabled());
    EXPECT_TRUE(s.window->isEnabled());

    m.mnuOpcionesTotal->trigger();
    m.mnuAyudaAyuda->trigger();
    EXPECT_EQ(readFile(s.root.path() + "/Ayuda_Lumetra.htm"), helpPageBytes());
    // The whole log is compared in order, so adding to the baúl must have left nothing in it. The
    // two files hold six bytes together, which rounds to 0,0 Mb.
    EXPECT_EQ(s.desktop.registro,
        (QStringList {"MsgBox[Information,Ok]{Totales} 2 fotos.      \r\n\r\n0,0 Mb.      \r\n",
            "Abrir " + s.root.path() + "/Ayuda_Lumetra.htm"}));
}

TEST(WindowFileCommands, ADoubleClickOpensTheFileAndTheAboutWindowIsModalOverTheWindow)
{
    Started s;
    s.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.window.get()));
    CatalogueView* list = s.window->lstFotos();
    const QModelIndex second = list->model()->index(1, 1);
    list->scrollTo(second);
    // visualRect gives viewport coordinates, which scrolling changes, so the point is taken only
    // after scrollTo.
    const QPoint at = list->visualRect(second).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.desktop.registro.contains("Abrir " + s.root.path() + "/2010/IMG_2.JPG"))
        << s.desktop.registro.join('\n').toStdString();
    // Two quick clicks on a tick box tick and untick; they open nothing.
    s.desktop.registro.clear();
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 8, first.center().y()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.desktop.registro.isEmpty()) << s.desktop.registro.join('\n').toStdString();

    bool seen = false;
    // Queued before the trigger because the modal window holds trigger() until it closes: the
    // timer fires inside that nested event loop, checks the window's type and parent, and sends
    // Escape so that the test can go on.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<FormDurnholm*>(QApplication::activeModalWidget());
        seen = about && about->parentWidget() == s.window.get();
        if (about)
            QTest::keyClick(about, Qt::Key_Escape);
    });
    s.menu().mnuAyudaAcerca->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(s.window->windowIcon().isNull());
}
