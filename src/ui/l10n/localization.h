#pragma once

#include "ui/l10n/locale.h"
#include "ui/l10n/s.h"
#include "ui/l10n/toolkit_translations.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <stdexcept>

namespace quorvel {

// The process-wide state of the messages: which catalogues are registered and which locale is current.
// Written only by loading, read by every accessor; UI thread only.
namespace messages {

// "en_US" until the first load, then the name of the last locale loaded. Also the locale of date
// formatting and plural rules wherever none is given.
QString currentLocale();

// Registers the catalogue matching `localeName`; false, registering nothing, when no catalogue matches.
bool initializeMessages(const QString& localeName);

// Back to the state of process start: no catalogue registered, current locale "en_US".
void resetForTesting();

} // namespace messages

// S::of found no localisation scope above the position it was given.
class NullValueError : public std::logic_error {
public:
    NullValueError() : std::logic_error("No localisation scope above this position") {}
};

// Ties the loading of messages to the program: supports English and French, whatever the country.
class AppLocalizationDelegate {
public:
    bool isSupported(const Locale& locale) const;
    S load(const Locale& locale) const { return S::load(locale); }
    // A new delegate object never causes a reload.
    bool shouldReload(const AppLocalizationDelegate&) const { return false; }
};

// The localisation scope at the root of the screens: loads the locale resolved from the preferred
// languages, makes S reachable through S::of from every object under `root` (the application object
// covers every object), and loads again when the system's languages change. Owned by whoever builds the
// root; it must not outlive `root`.
class LocalizationScope : public QObject {
    Q_OBJECT
public:
    using PreferredLocales = std::function<QList<Locale>()>;

    explicit LocalizationScope(QObject* root, PreferredLocales preferred = systemPreferredLocales);
    ~LocalizationScope() override;

    Locale resolvedLocale() const { return _resolved; }
    // Resolves the preferred languages again and loads when the result changed.
    void refresh();

    static bool holdsScope(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();

    QPointer<QObject> _root;
    PreferredLocales _preferred;
    Locale _resolved;
    AppLocalizationDelegate _delegate;
    ToolkitTranslations _toolkitTexts;
};

} // namespace quorvel
