#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace quorvel {

// Qt's own texts (the context menu of a text field, the buttons of a standard dialog) in the language the
// messages follow, from the translations shipped with Qt. English needs none: it is Qt's own language.
class ToolkitTranslations {
public:
    ToolkitTranslations();
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations&) = delete;
    ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

    // Replaces the texts of the previous language by those of `languageCode` ("en", "fr"). False when Qt's
    // translations hold none for it: Qt's texts then stay in English.
    bool load(const QString& languageCode);

private:
    std::unique_ptr<QTranslator> _translator;
};

} // namespace quorvel
