// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts in the real message box and folder chooser: English until the Spanish translation is
// installed, Spanish after, whatever the locale.
#include "platform/QtSpanish.h"
#include "platform/QtPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>

using namespace lumetra;

namespace {

// Runs `look` on the first visible dialog of type T once a modal loop shows it, then closes it.
template<typename T> void whenShown(std::function<void(T&)> look, int tries = 200)
{
    QTimer::singleShot(tries == 200 ? 0 : 5, [look, tries] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<T*>(w);
            if (d && d->isVisible()) {
                look(*d);
                d->reject();
                return;
            }
        }
        if (tries > 0)
            whenShown<T>(look, tries - 1);
    });
}

QStringList buttonTexts(const QWidget& w)
{
    QStringList texts;
    for (const QDialogButtonBox* box : w.findChildren<QDialogButtonBox*>()) {
        for (const QAbstractButton* b : box->buttons())
            texts << b->text().remove(QLatin1Char('&'));
    }
    texts.sort();
    return texts;
}

// The folder chooser's own labels and buttons, as the user reads them.
QStringList chooserTexts(const QFileDialog& d)
{
    QStringList texts = buttonTexts(d);
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        if (const auto* l = d.findChild<QLabel*>(QLatin1String(name)))
            texts << l->text().remove(QLatin1Char('&'));
    }
    return texts;
}

struct Shown {
    QStringList okCancel, yesNo, chooser;
};

Shown showAll()
{
    QtPlatform platform;
    Shown s;
    whenShown<QMessageBox>([&](QMessageBox& b) { s.okCancel = buttonTexts(b); });
    platform.fMsgBox(QStringLiteral("¿Quieres vaciar el Baúl?"), MsgIcon::Question, MsgButtons::OkCancel,
        MsgResult::Cancel, {});
    whenShown<QMessageBox>([&](QMessageBox& b) { s.yesNo = buttonTexts(b); });
    platform.fMsgBox(QStringLiteral("¿Actualizar lista de archivos?"), MsgIcon::Question, MsgButtons::YesNo,
        MsgResult::No, {});
    whenShown<QFileDialog>([&](QFileDialog& d) { s.chooser = chooserTexts(d); });
    const QString chosen = platform.fElegirCarpeta(QStringLiteral("Selecciona carpeta de destino:"));
    EXPECT_EQ(chosen, QString()) << "a cancelled chooser gives no folder";
    return s;
}

} // namespace

TEST(QtSpanish, MessageBoxAndFolderChooserSpeakSpanishWhateverTheLocale)
{
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_es.qm");
    if (!QFile::exists(file))
        GTEST_SKIP() << "Qt's Spanish translation is not installed (qt6-translations-l10n)";
    // An English-speaking user: the locale must not decide the language of Qt's texts.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));

    const Shown english = showAll();
    EXPECT_EQ(english.okCancel, (QStringList {"Cancel", "OK"}));
    EXPECT_EQ(english.yesNo, (QStringList {"No", "Yes"}));
    EXPECT_EQ(
        english.chooser, (QStringList {"Cancel", "Choose", "Look in:", "Directory:", "Files of type:"}));

    ASSERT_TRUE(installQtSpanish());
    const Shown spanish = showAll();
    EXPECT_EQ(spanish.okCancel, (QStringList {"Aceptar", "Cancelar"}));
    EXPECT_EQ(spanish.yesNo, (QStringList {"No", "Sí"}));
    EXPECT_EQ(spanish.chooser,
        (QStringList {"Cancelar", "Seleccionar", "Ver en:", "Directorio:", "Ficheros de tipo:"}));

    for (QTranslator* t : qApp->findChildren<QTranslator*>())
        QCoreApplication::removeTranslator(t);
    QLocale::setDefault(before);
}
