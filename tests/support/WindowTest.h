// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window started as "lumetra ___<root>" would start it, on a root folder of its own, with
// the recorded fake of the desktop and an exchange folder in a temporary folder of its own.

#include "FakePlatform.h"
#include "app/MainWindow.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace lumetra::test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(raiz.isValid());
        ASSERT_TRUE(temporal.isValid());
        platform.carpetaTemporal = temporal.path() + QLatin1Char('/');
    }

    QString fRaiz() const { return raiz.path() + QLatin1Char('/'); }

    std::unique_ptr<MainWindow> fArrancar(bool bolEsperado = true)
    {
        auto v = std::make_unique<MainWindow>(
            platform, QStringList {QStringLiteral("___") + fRaiz()}, QStringLiteral("/nonexistent/program"));
        EXPECT_EQ(v->fCargar(), bolEsperado);
        return v;
    }

    // The message boxes shown, in order, leaving out the thumbnail generator's own complaints about
    // fixtures that are not pictures.
    QStringList fMensajes() const
    {
        QStringList r;
        for (const QString& s : platform.registro)
            if (s.startsWith(QLatin1String("MsgBox[")) && !s.contains(QLatin1String("Thumbnail")))
                r << s;
        return r;
    }

    QTemporaryDir raiz;
    QTemporaryDir temporal;
    FakePlatform platform;
};

} // namespace lumetra::test
