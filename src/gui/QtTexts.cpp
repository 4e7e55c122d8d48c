// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velmora {

// Swaps Qt's own translation for that of the given code. The static pointer remembers the
// installed translator between calls, so the old one is removed and deleted before another is
// tried. Without an application object nothing happens; a translator that fails to load or install
// is deleted.
void UseQtTexts(std::string_view code) {
    static QTranslator* installed = nullptr;
    if (!QCoreApplication::instance()) return;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (code.empty() || code == "en") return;
    auto* translator = new QTranslator;
    const QString name = QStringLiteral("qtbase_") +
                         QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
    if (translator->load(name,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator)) {
        installed = translator;
    } else {
        delete translator;
    }
}

}  // namespace velmora
