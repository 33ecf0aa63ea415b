/*
 * Keeps the process-wide registry of message catalogues and the current locale, and lets objects
 * reach the messages through a scope set on a root object. LocalizationScope resolves the
 * preferred languages and loads through its delegate, S::load and initializeMessages, which fill
 * the registry. S::message reads that registry on each call, so text fetched after a reload
 * follows the new locale. A locale change reported to the application object starts the same path
 * again through refresh.
 */
#include "ui/l10n/localization.h"

#include "ui/l10n/message_lookup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLocale>
#include <QVariant>

namespace quorvel {

namespace {

constexpr char kScopeProperty[] = "quorvel.localizationScope";

// The catalogue pointers are not owned; they point at elements of messageCatalogues(), which must
// stay in place as long as they are registered.
struct Registry {
    bool initialized = false;
    QHash<QString, const MessageLookup*> catalogues; // by locale name
    QString currentLocale = QStringLiteral("en_US");
};

Registry& registry() {
    static Registry instance;
    return instance;
}

QStringList catalogueNames() {
    QStringList names;
    for (const MessageLookup& catalogue : messageCatalogues()) {
        names.append(catalogue.localeName());
    }
    return names;
}

const MessageLookup* catalogueNamed(const QString& name) {
    for (const MessageLookup& catalogue : messageCatalogues()) {
        if (catalogue.localeName() == name) {
            return &catalogue;
        }
    }
    return nullptr;
}

// Null before the first successful load, or when no registered name fits the current locale;
// S::message then uses its English text.
const MessageLookup* currentCatalogue() {
    const Registry& state = registry();
    if (!state.initialized) {
        return nullptr;
    }
    const auto match = verifiedLocale(state.currentLocale, state.catalogues.keys());
    return match ? state.catalogues.value(*match) : nullptr;
}

} // namespace

namespace messages {

QString currentLocale() {
    return registry().currentLocale;
}

bool initializeMessages(const QString& localeName) {
    // The catalogues are part of the program: the loader table holds one entry per catalogue and its
    // loaders have nothing to fetch.
    const auto matched = verifiedLocale(localeName, catalogueNames());
    if (!matched) {
        return false;
    }
    // State changes only after a match, so a failed call leaves earlier registrations as they
    // were.
    Registry& state = registry();
    state.initialized = true;
    // A catalogue is registered under its matched name and that name's canonical form, and later
    // loads of the same name skip the work. For "fr" both keys are the same, since short names
    // stay unchanged.
    if (!state.catalogues.contains(*matched)) {
        const QString canonical = canonicalizedLocale(*matched);
        if (const auto found = verifiedLocale(canonical, catalogueNames())) {
            const MessageLookup* catalogue = catalogueNamed(*found);
            state.catalogues.insert(*matched, catalogue);
            state.catalogues.insert(canonical, catalogue);
        }
    }
    return true;
}

void resetForTesting() {
    registry() = Registry{};
}

} // namespace messages

S S::load(const Locale& locale) {
    const QString name = canonicalizedLocale(localeNameOf(locale));
    messages::initializeMessages(name);
    // Set whether or not a catalogue matched, so plural rules follow the requested name even when
    // the text falls back to English.
    registry().currentLocale = name;
    return S{};
}

std::optional<S> S::maybeOf(const QObject* position) {
    // The search starts at the position itself and climbs its parents. A null position skips the
    // loop and leaves just the application object to check.
    for (const QObject* object = position; object != nullptr; object = object->parent()) {
        if (LocalizationScope::holdsScope(object)) {
            return S{};
        }
    }
    if (LocalizationScope::holdsScope(QCoreApplication::instance())) {
        return S{};
    }
    return std::nullopt;
}

S S::of(const QObject* position) {
    const std::optional<S> found = maybeOf(position);
    if (!found) {
        throw NullValueError();
    }
    return *found;
}

QString S::message(MessageKey key, const MessageArgument& argument) {
    const QString locale = messages::currentLocale();
    const MessageData* message = nullptr;
    // Two cases lead to the fallback below: no catalogue for the current locale, or a catalogue
    // without this key. The first catalogue therefore needs an entry for every key, as its result
    // is dereferenced.
    if (const MessageLookup* catalogue = currentCatalogue()) {
        message = catalogue->find(key);
    }
    if (message == nullptr) {
        // The accessor's own English text, with the plural rules of the current locale.
        message = messageCatalogues().front().find(key);
    }
    return formatMessage(*message, argument, locale);
}

bool AppLocalizationDelegate::isSupported(const Locale& locale) const {
    for (const Locale& supported : supportedLocales()) {
        if (supported.languageCode == locale.languageCode) {
            return true;
        }
    }
    return false;
}

LocalizationScope::LocalizationScope(QObject* root, PreferredLocales preferred)
    : _root(root), _preferred(std::move(preferred)) {
    // load() reads _resolved, so resolving comes first. The root is marked after loading, so S::of
    // finds the scope once messages are registered. `root` must not be null.
    _resolved = resolveLocale(_preferred());
    load();
    _root->setProperty(kScopeProperty, true);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

LocalizationScope::~LocalizationScope() {
    // The QPointer turns null if the root is destroyed first. Setting an invalid QVariant removes
    // the dynamic property, so S::of stops finding this scope.
    if (_root) {
        _root->setProperty(kScopeProperty, QVariant());
    }
}

void LocalizationScope::refresh() {
    const Locale resolved = resolveLocale(_preferred());
    // Compares the outcome, not the preference list: a change from "fr-CA" to "fr-BE" resolves to
    // French both times and loads nothing.
    if (resolved == _resolved) {
        return;
    }
    _resolved = resolved;
    load();
}

void LocalizationScope::load() {
    if (_delegate.isSupported(_resolved)) {
        _delegate.load(_resolved);
    }
    // Qt's own widgets (calendars, number fields, context menus, standard dialogs) follow the same language.
    QLocale::setDefault(QLocale(_resolved.languageCode));
    _toolkitTexts.load(_resolved.languageCode);
}

bool LocalizationScope::holdsScope(const QObject* object) {
    // An object without the property yields an invalid QVariant, which reads as false.
    return object != nullptr && object->property(kScopeProperty).toBool();
}

bool LocalizationScope::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object sees events for other objects too. Checking `watched`
    // limits the refresh to the application's own event, and the base call lets the event
    // continue.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange) {
        refresh();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
