// SPDX-License-Identifier: GPL-3.0-or-later
// The EXIF window: a fixed window around its report box, the read-only report, and Esc from anywhere.
#include "viewer/frmExif.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <gtest/gtest.h>

using lumetra::frmExif;

namespace {

// Each tag ends in CR LF, the last one too, so the text ends with an empty line.
const QString kReporte = QString::fromUtf8("Camera Make: Canon\r\nOrientation: Rotate 90\r\n"
                                           "Date Time Original: 15/07/2009 18:30:00\r\n");

// A window of fixed size, its report box wholly inside it; a line longer than the box scrolls sideways
// instead of wrapping onto a second line.
TEST(FrmExif, FixedWindowWithTheReportScrollingInside)
{
    frmExif frm;
    EXPECT_EQ(frm.windowTitle(), QString::fromUtf8("Información (EXIF)"));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(frm.minimumSize(), frm.maximumSize());
    EXPECT_FALSE(frm.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(frm.windowFlags() & Qt::WindowMaximizeButtonHint);
    const QPlainTextEdit* txt = frm.txtExif();
    EXPECT_EQ(txt->objectName(), QStringLiteral("txtExif"));
    EXPECT_TRUE(frm.rect().contains(txt->geometry())) << "the report box is cut";
    // Together with the containment check above, this holds the box between nine tenths of the
    // window and its full size.
    EXPECT_GT(txt->width(), frm.width() * 9 / 10) << "the box fills the window";
    EXPECT_GT(txt->height(), frm.height() * 9 / 10);
    EXPECT_EQ(txt->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(txt->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // With its label the line has over 400 characters, far more than the box can show at once.
    frm.fPonerTexto(QStringLiteral("Maker Note: ") + QString(400, u'x') + QStringLiteral("\r\n"));
    frm.show();
    // The layout is only dependable once the window is shown and its events have run; the line
    // count and scroll range below rely on it.
    QCoreApplication::processEvents();
    EXPECT_EQ(txt->document()->firstBlock().layout()->lineCount(), 1);
    EXPECT_GT(txt->horizontalScrollBar()->maximum(), 0);
}

TEST(FrmExif, ShowsOneLinePerTagAndRefusesEdits)
{
    frmExif frm;
    frm.fPonerTexto(kReporte);
    frm.show();
    QPlainTextEdit* txt = frm.txtExif();
    // CR LF is one line break: three tags, then the empty line after the last break.
    EXPECT_EQ(txt->toPlainText(),
        QString::fromUtf8("Camera Make: Canon\nOrientation: Rotate 90\n"
                          "Date Time Original: 15/07/2009 18:30:00\n"));
    EXPECT_EQ(txt->document()->blockCount(), 4);
    // The keys go to the box itself, with the text cursor at the top. An accepted "abc" would land
    // before "Camera Make" and break the check below.
    txt->setFocus();
    QTest::keyClicks(txt, QStringLiteral("abc"));
    QTest::keyClick(txt, Qt::Key_Delete);
    QTest::keyClick(txt, Qt::Key_Backspace);
    EXPECT_TRUE(txt->toPlainText().startsWith(QStringLiteral("Camera Make: Canon\n")));
    // Selectable and copyable all the same.
    EXPECT_TRUE(txt->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QTest::keyClick(txt, Qt::Key_A, Qt::ControlModifier);
    // Only the lengths are compared, because selectedText() puts U+2029 between lines where
    // toPlainText() puts a line feed.
    EXPECT_EQ(txt->textCursor().selectedText().size(), txt->toPlainText().size());
}

TEST(FrmExif, ALoneLineBreakInsideAValueShowsAsASpace)
{
    // Only a CR directly followed by LF ends a line; any other break character becomes one space
    // each. In "a\n\rb\r\r\n" the LF and the CR after a give two spaces, the first CR after b
    // gives one, and the last pair is the real break: "a  b " and a new line.
    struct Caso {
        const char* nombre;
        QString reporte;
        QString visto;
    } casos[] = {
        {"lone CR", QStringLiteral("Maker Note: a\rb\r\nOrientation: Normal\r\n"),
            QStringLiteral("Maker Note: a b\nOrientation: Normal\n")},
        {"lone LF", QStringLiteral("Maker Note: a\nb\r\n"), QStringLiteral("Maker Note: a b\n")},
        {"LF CR and a run", QStringLiteral("Maker Note: a\n\rb\r\r\n"),
            QStringLiteral("Maker Note: a  b \n")},
        {"Unicode separators", QString::fromUtf8("User Comment: a\u2028b\u2029c\r\n"),
            QStringLiteral("User Comment: a b c\n")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        frmExif frm;
        frm.fPonerTexto(c.reporte);
        EXPECT_EQ(frm.txtExif()->toPlainText(), c.visto);
        // Each line feed in the expected text closes one block, and an empty block follows the
        // last. An extra block would mean that a separator still splits the value.
        EXPECT_EQ(frm.txtExif()->document()->blockCount(), c.visto.count(u'\n') + 1);
    }
}

TEST(FrmExif, EscClosesWhileTheReportHasFocusAndIsScrolled)
{
    QString strLargo;
    // Two hundred lines are more than the box shows, so there is something to scroll.
    for (int i = 0; i < 200; ++i)
        strLargo += QStringLiteral("Tag %1: valor\r\n").arg(i);
    frmExif frm;
    frm.fPonerTexto(strLargo);
    frm.show();
    frm.txtExif()->setFocus();
    frm.txtExif()->verticalScrollBar()->setValue(100);
    ASSERT_TRUE(frm.isVisible());
    // The key goes to the box, which has the focus, and not to the window; the window has to close
    // all the same.
    QTest::keyClick(frm.txtExif(), Qt::Key_Escape);
    EXPECT_FALSE(frm.isVisible());
}

TEST(FrmExif, ShowIsModalCentredOnItsOwnerAndReturnsOnEsc)
{
    QWidget owner;
    // The owner gets an icon of its own, so that the dialog's icon has something definite to
    // match.
    owner.setWindowIcon(QIcon(QPixmap(16, 16)));
    owner.setGeometry(100, 100, 900, 700);
    owner.show();
    QRect rectVisto;
    bool bolModal = false;
    QString strTexto;
    bool bolIcono = false;
    // fShow does not return until the dialog closes, so the checks are queued beforehand and run
    // inside the dialog's own event loop. What they read is copied to the locals above and judged
    // after the return.
    QTimer::singleShot(0, [&] {
        auto* frm = qobject_cast<frmExif*>(QApplication::activeModalWidget());
        ASSERT_NE(frm, nullptr);
        bolModal = frm->isModal();
        rectVisto = frm->frameGeometry();
        strTexto = frm->txtExif()->toPlainText();
        // Copies of one QIcon share their cache key, so equal keys mean that the dialog took the
        // owner's icon.
        bolIcono = frm->windowIcon().cacheKey() == owner.windowIcon().cacheKey();
        // This Esc ends the modal loop; without it fShow would keep waiting.
        QTest::keyClick(frm->txtExif(), Qt::Key_Escape);
    });
    frmExif::fShow(QStringLiteral("(No se ha encontrado información)"), &owner);
    EXPECT_TRUE(bolModal);
    EXPECT_TRUE(bolIcono);
    EXPECT_EQ(strTexto, QString::fromUtf8("(No se ha encontrado información)"));
    // Whole-pixel centres can round differently, hence the margin of two pixels.
    EXPECT_LE((rectVisto.center() - owner.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
