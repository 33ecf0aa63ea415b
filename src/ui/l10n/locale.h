#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// A language with an optional script and country, codes in their current form ("iw" reads "he",
// "DD" reads "DE").
struct Locale {
    QString languageCode;
    QString scriptCode;                 // empty when none
    std::optional<QString> countryCode; // none when absent; may be present and empty

    // Reads a BCP 47 tag or a locale name ("fr-FR", "fr_CA", "zh-Hant-TW"); an unreadable tag gives an
    // empty language code.
    static Locale fromLanguageTag(const QString& tag);

    // language, then "_" + script and "_" + country when present and not empty
    QString toString() const;

    bool operator==(const Locale&) const = default;
};

// The locales that have messages, English first: the one chosen when nothing else matches.
const QList<Locale>& supportedLocales();

// The supported locale for the user's preferred languages, in order of preference: a preferred locale
// equal to a supported one, else the first preferred whose language is supported, else English.
Locale resolveLocale(const QList<Locale>& preferred);

// The preferred languages that the operating system reports, in order.
QList<Locale> systemPreferredLocales();

// The name under which a locale's messages load: its language code when its country code is present
// but empty, else its text form.
QString localeNameOf(const Locale& locale);

// "C" gives "en_ISO"; "fr-ca" gives "fr_CA"; names shorter than 5 characters stay as they are.
QString canonicalizedLocale(const QString& name);

// The name itself, its canonical form, its language part or "fallback", the first that `names` holds.
std::optional<QString> verifiedLocale(const QString& name, const QStringList& names);

} // namespace quorvel
