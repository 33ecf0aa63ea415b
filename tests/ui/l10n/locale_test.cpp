/*
 * Checks how language tags are parsed, how a list of preferred locales is reduced to one supported
 * language, and how locale names are matched to catalogue names. The resolution cases run through
 * one parameterised test; the other tests call the functions directly with literal values. No
 * language is loaded here, so these tests do without the fixture that resets the messages.
 */
#include "ui/l10n/localization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

// One run of the resolution test. The preferred tags stand in order of preference, and the name
// becomes part of the test's name, so it must be unique and made of letters and digits.
struct ResolutionCase {
    const char* name;
    std::vector<const char*> preferred;
    const char* expected;
};

class LocaleResolutionTest : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(LocaleResolutionTest, PicksASupportedLanguageWithoutCountry) {
    QList<Locale> preferred;
    for (const char* tag : GetParam().preferred) {
        preferred.append(Locale::fromLanguageTag(QString::fromLatin1(tag)));
    }
    const Locale resolved = resolveLocale(preferred);
    EXPECT_EQ(resolved.toString(), GetParam().expected);
    EXPECT_FALSE(resolved.countryCode.has_value());
}

// An exact match anywhere in the list goes before a match by language alone: en-GB, fr gives fr,
// whereas en-GB, fr-FR has no exact match and the first supported language, en, wins. With nothing
// supported, or an empty list, the result is en.
INSTANTIATE_TEST_SUITE_P(
    Preferences, LocaleResolutionTest,
    ::testing::Values(ResolutionCase{"frFR", {"fr-FR"}, "fr"}, ResolutionCase{"frCA", {"fr-CA"}, "fr"},
                      ResolutionCase{"deDE", {"de-DE"}, "en"}, ResolutionCase{"none", {}, "en"},
                      ResolutionCase{"deThenFr", {"de-DE", "fr-FR"}, "fr"},
                      ResolutionCase{"enGbThenFr", {"en-GB", "fr-FR"}, "en"},
                      ResolutionCase{"esThenFrThenEn", {"es-ES", "fr_BE", "en-US"}, "fr"},
                      ResolutionCase{"exactMatchFirst", {"en-GB", "fr"}, "fr"},
                      ResolutionCase{"scriptOnly", {"fr-Latn"}, "fr"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocaleTest, TagsReadInTheirCurrentForm) {
    // iw and DD are withdrawn codes, replaced on reading by he and DE.
    const Locale hebrew = Locale::fromLanguageTag("iw-DD");
    EXPECT_EQ(hebrew.languageCode, "he");
    EXPECT_EQ(hebrew.countryCode, "DE");
    const Locale chinese = Locale::fromLanguageTag("zh_Hant_TW");
    EXPECT_EQ(chinese.toString(), "zh_Hant_TW");
    EXPECT_EQ(Locale::fromLanguageTag("fr").countryCode, std::nullopt);
    // An unreadable tag gives an empty language code and does not throw.
    EXPECT_TRUE(Locale::fromLanguageTag("#bad#").languageCode.isEmpty());
}

TEST(LocaleTest, LoadNameUsesTheLanguageAloneWhenTheCountryIsPresentButEmpty) {
    EXPECT_EQ(localeNameOf(Locale{"fr", {}, QString()}), "fr");
    EXPECT_EQ(localeNameOf(Locale{"fr", {}, std::nullopt}), "fr");
    EXPECT_EQ(localeNameOf(Locale{"fr", {}, QString("CA")}), "fr_CA");
    EXPECT_EQ(localeNameOf(Locale{"zh", "Hant", QString("TW")}), "zh_Hant_TW");
}

TEST(LocaleTest, Canonicalisation) {
    // The region is put in capitals after an underscore, but a four-letter script such as Hant
    // keeps its form. A name without a separator stays as it is, C excepted.
    const std::vector<std::pair<QString, QString>> cases = {
        {"fr-ca", "fr_CA"}, {"en", "en"},           {"fr", "fr"},         {"C", "en_ISO"},
        {"en_us", "en_US"}, {"zh_Hant", "zh_Hant"}, {"fil-ph", "fil_PH"}, {"english", "english"},
    };
    for (const auto& [name, canonical] : cases) {
        EXPECT_EQ(canonicalizedLocale(name), canonical) << name.toStdString();
    }
}

TEST(LocaleTest, VerificationTriesTheNameItsCanonicalFormItsLanguageThenFallback) {
    const QStringList catalogues = {"en", "fr"};
    EXPECT_EQ(verifiedLocale("fr", catalogues), "fr");
    EXPECT_EQ(verifiedLocale("fr_CA", catalogues), "fr");
    // EN-au is in the list neither as written nor in canonical form, so its language part, in
    // lower case, finds en.
    EXPECT_EQ(verifiedLocale("EN-au", catalogues), "en");
    EXPECT_EQ(verifiedLocale("de_DE", catalogues), std::nullopt);
    EXPECT_EQ(verifiedLocale("de_DE", {"en", "fallback"}), "fallback");
    EXPECT_EQ(verifiedLocale("fr-ca", {"fr_CA"}), "fr_CA");
}

TEST(LocaleTest, DelegateSupportsEnglishAndFrenchWhateverTheCountry) {
    const AppLocalizationDelegate delegate;
    EXPECT_TRUE(delegate.isSupported(Locale::fromLanguageTag("fr_BE")));
    EXPECT_TRUE(delegate.isSupported(Locale::fromLanguageTag("en_AU")));
    EXPECT_FALSE(delegate.isSupported(Locale::fromLanguageTag("de_DE")));
    EXPECT_FALSE(delegate.shouldReload(AppLocalizationDelegate()));
}

} // namespace
} // namespace quorvel
