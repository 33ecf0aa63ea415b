/*
 * Turns language tags into Locale values, picks the supported locale that suits the user best, and
 * derives the names under which messages are looked up. systemPreferredLocales feeds
 * fromLanguageTag, and its list goes to resolveLocale. The chosen locale then becomes a name
 * through localeNameOf and canonicalizedLocale, which verifiedLocale matches against the names at
 * hand.
 */
#include "ui/l10n/locale.h"

#include <QLocale>

#include <unicode/locid.h>

namespace quorvel {

Locale Locale::fromLanguageTag(const QString& tag) {
    QByteArray bcp47 = tag.toUtf8();
    // BCP 47 separates subtags by hyphens, so "fr_CA" has to become "fr-CA" before parsing.
    bcp47.replace('_', '-');
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale parsed = icu::Locale::forLanguageTag(bcp47.constData(), status);
    if (U_SUCCESS(status)) {
        // Replaces deprecated language and region subtags by their preferred values.
        parsed.canonicalize(status);
    }
    // Covers both steps: a failed parse skips canonicalize, and a failed canonicalize lands here
    // too.
    if (U_FAILURE(status)) {
        return {};
    }
    Locale locale;
    locale.languageCode = QString::fromLatin1(parsed.getLanguage());
    locale.scriptCode = QString::fromLatin1(parsed.getScript());
    const QString country = QString::fromLatin1(parsed.getCountry());
    // The country stays absent rather than present and empty. The two states compare unequal, and
    // localeNameOf drops the script for the second.
    if (!country.isEmpty()) {
        locale.countryCode = country;
    }
    return locale;
}

QString Locale::toString() const {
    QString text = languageCode;
    if (!scriptCode.isEmpty()) {
        text += QLatin1Char('_') + scriptCode;
    }
    if (countryCode && !countryCode->isEmpty()) {
        text += QLatin1Char('_') + *countryCode;
    }
    return text;
}

const QList<Locale>& supportedLocales() {
    static const QList<Locale> locales = {Locale{QStringLiteral("en"), {}, {}},
                                          Locale{QStringLiteral("fr"), {}, {}}};
    return locales;
}

namespace {

// A country or script part never matches, since the supported locales have none.
bool sameLocale(const Locale& preferred, const Locale& supported) {
    return preferred.languageCode == supported.languageCode && preferred.scriptCode.isEmpty() &&
           preferred.countryCode.value_or(QString()).isEmpty();
}

} // namespace

Locale resolveLocale(const QList<Locale>& preferred) {
    // This pass runs over the whole list before languages alone are compared. With "fr-CA", "en"
    // the second entry matches here and English wins; with "fr-CA", "en-US" nothing matches and
    // the next pass gives French.
    for (const Locale& wanted : preferred) {
        for (const Locale& supported : supportedLocales()) {
            if (sameLocale(wanted, supported)) {
                return supported;
            }
        }
    }
    for (const Locale& wanted : preferred) {
        for (const Locale& supported : supportedLocales()) {
            if (wanted.languageCode == supported.languageCode) {
                return supported;
            }
        }
    }
    return supportedLocales().front();
}

QList<Locale> systemPreferredLocales() {
    QList<Locale> locales;
    for (const QString& tag : QLocale::system().uiLanguages()) {
        const Locale locale = Locale::fromLanguageTag(tag);
        // An unreadable tag is skipped. If none is left, resolveLocale gets an empty list and
        // returns its default.
        if (!locale.languageCode.isEmpty()) {
            locales.append(locale);
        }
    }
    return locales;
}

QString localeNameOf(const Locale& locale) {
    if (locale.countryCode && locale.countryCode->isEmpty()) {
        return locale.languageCode;
    }
    return locale.toString();
}

QString canonicalizedLocale(const QString& name) {
    if (name == u"C") {
        return QStringLiteral("en_ISO");
    }
    if (name.size() < 5) {
        return name;
    }
    qsizetype separator = -1;
    // Language codes have two or three letters, so the separator is sought at index 2, then 3:
    // "fil-ph" gives "fil_PH". The length check above keeps both indexes inside the name.
    for (qsizetype position : {2, 3}) {
        if (name[position] == u'-' || name[position] == u'_') {
            separator = position;
            break;
        }
    }
    if (separator < 0) {
        return name;
    }
    QString region = name.mid(separator + 1);
    // Short regions go to upper case, while a longer rest keeps its spelling: "zh-Hant-TW" becomes
    // "zh_Hant-TW".
    if (region.size() < 4) {
        region = region.toUpper();
    }
    return name.left(separator) + QLatin1Char('_') + region;
}

std::optional<QString> verifiedLocale(const QString& name, const QStringList& names) {
    if (names.contains(name)) {
        return name;
    }
    const QString canonical = canonicalizedLocale(name);
    if (names.contains(canonical)) {
        return canonical;
    }
    qsizetype separator = name.indexOf(QLatin1Char('_'));
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    // Takes whichever separator comes first, or -1 when there is none, and then the whole name
    // counts as the language. For "fr-CA" with names "en" and "fr", "fr_CA" is not held, so the
    // cut at index 2 gives "fr".
    if (separator < 0 || (dash >= 0 && dash < separator)) {
        separator = dash;
    }
    const QString language = (separator < 0 ? name : name.left(separator)).toLower();
    if (names.contains(language)) {
        return language;
    }
    if (names.contains(QStringLiteral("fallback"))) {
        return QStringLiteral("fallback");
    }
    return std::nullopt;
}

} // namespace quorvel
