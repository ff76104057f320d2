// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/FormDurnholm.h"
#include "support/FakePlatform.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;

namespace {

// Shows the FormDurnholm dialog on a fake desktop and checks its layout, its links, the ways it
// closes and the underline under the pointer. The helper opens the window and waits until it is
// exposed, so that geometry and clicks refer to a window really on screen. Links are judged by
// what the fake desktop was asked to open, and closing by the window's visibility and result.
struct Shown {
    FakePlatform desktop;
    QWidget owner;
    FormDurnholm window {desktop, &owner};
    Shown()
    {
        window.show();
        // An EXPECT and not an ASSERT, because gtest's fatal checks return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    bool underlined(QLabel* l) const { return l->font().underline(); }
    void moveOver(QWidget* w)
    {
        // The event is sent straight to the widget with no button held, so the result does not
        // depend on where the real pointer is.
        QMouseEvent ev(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &ev);
    }
};

} // namespace

TEST(FormDurnholm, ShowsTheLogoTheNameAndVersionAndTheBuildsTwoLinks)
{
    Shown s;
    ASSERT_NE(s.window.imgLogo()->pixmap().isNull(), true);
    EXPECT_FALSE(s.window.imgLogo()->pixmap().toImage().isNull());
    EXPECT_TRUE(s.window.lblMas()->text().startsWith("Lumetra 1.3"));
    EXPECT_TRUE(s.window.lblMail()->text().contains('@'));
    EXPECT_FALSE(s.window.lblURL()->text().contains("://"));
    // Each text is whole on its label, the logo whole on its own, and every part inside the window
    // and clear of the logo.
    QLabel* logo = s.window.imgLogo();
    EXPECT_LE(logo->pixmap().width(), logo->width());
    EXPECT_LE(logo->pixmap().height(), logo->height());
    EXPECT_TRUE(s.window.rect().contains(logo->geometry())) << "the logo is cut";
    for (QLabel* l : {s.window.lblMas(), s.window.lblMail(), s.window.lblURL()}) {
        SCOPED_TRACE(l->objectName().toStdString());
        // A label narrower than its text would cut it off, so the width is compared with the one
        // the label's own font needs.
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()));
        EXPECT_GE(l->height(), l->fontMetrics().height());
        EXPECT_TRUE(s.window.rect().contains(l->geometry())) << "the label is cut";
        EXPECT_FALSE(l->geometry().intersects(logo->geometry()));
    }
    EXPECT_FALSE(s.window.lblMail()->geometry().intersects(s.window.lblURL()->geometry()));
    EXPECT_EQ(s.window.minimumSize(), s.window.maximumSize()) << "a window of fixed size";
}

TEST(FormDurnholm, ALinkOpensAndTheWindowStaysThenABackgroundClickCloses)
{
    Shown s;
    QTest::mouseClick(s.window.lblMail(), Qt::LeftButton);
    QTest::mouseClick(s.window.lblURL(), Qt::LeftButton);
    // The name label is no link: it opens nothing and does not close the window, so the record
    // below holds two entries for three clicks.
    QTest::mouseClick(s.window.lblMas(), Qt::LeftButton);
    EXPECT_TRUE(s.window.isVisible());
    EXPECT_EQ(s.desktop.registro,
        (QStringList {
            "Abrir mailto:" + s.window.lblMail()->text(), "Abrir http://" + s.window.lblURL()->text()}));
    // Five pixels in from the bottom right corner, a spot meant to be bare background.
    QTest::mouseClick(
        &s.window, Qt::LeftButton, Qt::NoModifier, QPoint(s.window.width() - 5, s.window.height() - 5));
    EXPECT_FALSE(s.window.isVisible());
    EXPECT_EQ(s.window.result(), QDialog::Accepted);
}

TEST(FormDurnholm, TheLogoOrAnyKeyCloses)
{
    // The value -1 stands for a click on the logo, the others for keys. Each round closes its
    // window, so each needs a new one.
    for (const int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_A), int(Qt::Key_F1), -1}) {
        Shown s;
        if (key < 0)
            QTest::mouseClick(s.window.imgLogo(), Qt::LeftButton);
        else
            QTest::keyClick(&s.window, Qt::Key(key));
        EXPECT_FALSE(s.window.isVisible()) << key;
        EXPECT_TRUE(s.desktop.registro.isEmpty());
    }
}

TEST(FormDurnholm, TheUnderlineFollowsThePointer)
{
    Shown s;
    QLabel* mail = s.window.lblMail();
    QLabel* url = s.window.lblURL();
    EXPECT_FALSE(s.underlined(mail) || s.underlined(url));
    s.moveOver(url);
    EXPECT_TRUE(s.underlined(url));
    EXPECT_FALSE(s.underlined(mail));
    // The pointer goes from one link directly to the other, so entering a link has to clear the
    // other's underline without a stop on the background.
    s.moveOver(mail);
    EXPECT_TRUE(s.underlined(mail));
    EXPECT_FALSE(s.underlined(url));
    // A move over the window itself, outside both links, clears the last underline.
    s.moveOver(&s.window);
    EXPECT_FALSE(s.underlined(mail) || s.underlined(url));
}
