// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velmora {

// Swaps the application's Qt translator, remembering the installed one in a static pointer so that
// the next call can remove and delete it first. It needs a QCoreApplication and does nothing
// without one; a translator that fails to load or install is deleted.
void UseQtTexts(bool italian) {
    static QTranslator* installed = nullptr;
    if (!QCoreApplication::instance()) return;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (!italian) return;
    auto* translator = new QTranslator;
    if (translator->load(QStringLiteral("qtbase_it"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator)) {
        installed = translator;
    } else {
        delete translator;
    }
}

}  // namespace velmora
