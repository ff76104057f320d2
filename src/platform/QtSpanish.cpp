// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtSpanish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace lumetra {

bool installQtSpanish()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Owned by the application, so it lives as long as the texts it translates.
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace lumetra
