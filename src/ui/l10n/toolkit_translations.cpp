/*
 * Keeps at most one Qt translator installed: a load takes the old one out before looking for the
 * new one, so a language without Qt texts falls back to English, not to the previous language.
 */
#include "ui/l10n/toolkit_translations.h"

#include "core/platform/log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quorvel {

ToolkitTranslations::ToolkitTranslations() = default;

ToolkitTranslations::~ToolkitTranslations() {
    if (_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(_translator.get());
}

bool ToolkitTranslations::load(const QString& languageCode) {
    if (_translator) {
        QCoreApplication::removeTranslator(_translator.get());
        _translator.reset();
    }
    if (languageCode == QLatin1String("en") || !QCoreApplication::instance())
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(languageCode), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        log::w("Qt's own texts in \"" + languageCode.toStdString() + "\" were not found in " +
               folder.toStdString() + ": they stay in English");
        return false;
    }
    // installTranslator() does not take ownership, so the member must keep the object alive while
    // it is installed.
    QCoreApplication::installTranslator(translator.get());
    _translator = std::move(translator);
    return true;
}

} // namespace quorvel
