/*
 * Checks the message tables and the way a text is chosen from them: by language, by count and by
 * name. One test walks the whole key range and compares the English and French tables entry by
 * entry; a parameterised test reads chosen texts in both languages and compares them exactly. The
 * remaining tests cover the current locale, refused arguments and the scope that makes the texts
 * reachable from a QObject. The current locale is shared by the process, so the fixture resets it
 * around each test, and a test must load French before it expects French texts.
 */
#include "ui/l10n/localization.h"
#include "ui/l10n/message_lookup.h"

#include "tests/ui/l10n/fresh_messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>
#include <set>
#include <string>

namespace quorvel {
namespace {

using MessagesTest = FreshMessagesTest;

// Collects the names as a set, so two languages may list their cases in a different order and
// still compare equal. A message without cases gives an empty set.
std::set<std::string> caseNames(const MessageData& message) {
    std::set<std::string> names;
    for (const MessageCase& c : message.cases) {
        names.insert(c.name);
    }
    return names;
}

// English serves as the reference: kind, argument name and case names must be the same in both
// tables, because a caller passes the same argument whatever the language. The wording itself is
// left to ExactTextTest.
TEST_F(MessagesTest, BothTablesHoldEveryKeyWithTheSameArgumentsAndNoEmptyText) {
    const auto catalogues = messageCatalogues();
    // Stops the test on a different count, since entries 0 and 1 are read next.
    ASSERT_EQ(catalogues.size(), 2u);
    EXPECT_EQ(catalogues[0].localeName(), "en");
    EXPECT_EQ(catalogues[1].localeName(), "fr");
    // A fixed count, so adding or removing a key means changing this number too.
    EXPECT_EQ(kMessageKeyCount, 534u);

    for (std::size_t index = 0; index < kMessageKeyCount; ++index) {
        // Relies on the enumerators running from 0 without gaps, in the order of kMessageKeyNames.
        const auto key = static_cast<MessageKey>(index);
        const std::string name = kMessageKeyNames[index];
        // The order must be strictly ascending, which rules out duplicate names as well; index 0
        // has no predecessor to compare with.
        if (index > 0) {
            EXPECT_LT(std::string(kMessageKeyNames[index - 1]), name) << "keys out of order";
        }
        const MessageData* english = catalogues[0].find(key);
        // A fatal check, because the loop below dereferences the English entry.
        ASSERT_NE(english, nullptr) << name;
        // The English table goes through the loop too: its comparisons with itself hold trivially,
        // but its texts still need the check for emptiness.
        for (const MessageLookup& catalogue : catalogues) {
            const QString where = catalogue.localeName() + ":" + QString::fromStdString(name);
            const MessageData* message = catalogue.find(key);
            ASSERT_NE(message, nullptr) << where.toStdString() << " is missing";
            EXPECT_EQ(message->kind, english->kind) << where.toStdString();
            // Compared as QString so that contents count, not addresses; a null argument becomes
            // an empty string and equals another null.
            EXPECT_EQ(QString::fromUtf8(message->argument), QString::fromUtf8(english->argument))
                << where.toStdString();
            EXPECT_EQ(caseNames(*message), caseNames(*english)) << where.toStdString();
            // A message with cases keeps its texts in them, so its own text may be null and is not
            // checked.
            if (message->cases.empty()) {
                EXPECT_FALSE(QString::fromUtf8(message->text).isEmpty())
                    << where.toStdString() << " is empty";
            }
            for (const MessageCase& c : message->cases) {
                EXPECT_FALSE(QString::fromUtf8(c.text).isEmpty()) << where.toStdString() << "." << c.name;
            }
        }
    }
}

// One exact text in both languages, read through S (a getter or a call with a value).
struct TextCase {
    const char* name;
    // Holds a pointer to a getter as well as a lambda, which the messages with an argument need to
    // pass their value.
    std::function<QString(const S&)> text;
    const char* english;
    const char* french;
};

// Joins the reset done by the fixture with a test parameter; WithParamInterface is used because
// the fixture is not itself a TestWithParam.
class ExactTextTest : public MessagesTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ExactTextTest, ReadsExactlyInBothLanguages) {
    const TextCase& c = GetParam();
    // What counts here is the effect of loading on the shared current locale; the returned object
    // is dropped.
    loadLanguage("en");
    EXPECT_EQ(c.text(S()), QString::fromUtf8(c.english));
    // There is no catalogue named fr_FR, so this also covers the step from a regional tag to its
    // language.
    loadLanguage("fr-FR");
    EXPECT_EQ(c.text(S()), QString::fromUtf8(c.french));
}

// Getters without an argument. The comparison is exact, so the spaces around the French colon,
// leading padding, line breaks and accents are part of the expected value. The getters delete_ and
// or_ carry an underscore because the bare words are reserved in C++.
INSTANTIATE_TEST_SUITE_P(
    Texts, ExactTextTest,
    ::testing::Values(
        TextCase{"pageLoginTitle", &S::pageLoginTitle, "Quorvel", "Quorvel"},
        TextCase{"unconnected", &S::unconnected, "UNCONNECTED", "DÉCONNECTÉ"},
        TextCase{"gate", &S::gate, "Gate", "Entrée"}, TextCase{"colon", &S::colon, ": ", " : "},
        TextCase{"timeAt", &S::timeAt, "at", "à"}, TextCase{"delete", &S::delete_, "Delete", "Supprimer"},
        TextCase{"or", &S::or_, "or", "ou"},
        TextCase{"serverErrorMsg", &S::serverErrorMsg, "Server error ", "Erreur serveur "},
        TextCase{"confirmGateMessage", &S::confirmGateMessage,
                 "You have selected gate:", "Vous avez selectionné l'entrée :"},
        TextCase{"connectionUserErrorMsg", &S::connectionUserErrorMsg,
                 "Connection error :\n\nUnauthorized user",
                 "Erreur de connexion :\n\nUtilisateur non autorisé"},
        TextCase{"connectionLoginErrorMsg", &S::connectionLoginErrorMsg,
                 "Login error:\n\nlogin and password are not valid",
                 "Erreur d'identification :\n\nLes login et mot de passe ne sont pas valides"},
        TextCase{"exitMessage", &S::exitMessage,
                 "To navigate on application please use menu.\n\nDo you really want close application ?",
                 "Pour naviguer dans l'application veuillez utiliser le menu.\n\nVoulez-vous vraiment fermer "
                 "l'application ?"},
        TextCase{"logsClearConfirmMessage", &S::logsClearConfirmMessage,
                 "Are you sure you want to delete all logs? This action cannot be undone.",
                 "Êtes-vous sûr de vouloir supprimer tous les logs ? Cette action est irréversible."},
        TextCase{"confirmStampMessage", &S::confirmStampMessage,
                 "Are you sure you want to stamp this ticket on validity period below ?",
                 "Etes-vous sûr de vouloir composter ce billet sur la période de validité ci-dessous ?"},
        TextCase{"confirmMarkDownMessage", &S::confirmMarkDownMessage,
                 "Are you sure you want to cancel this stamp ?",
                 "Etes-vous sûr de vouloir annuler ce compostage sur la période de validité ci-dessous ?"},
        TextCase{"backupManualCreatedSuccess", &S::backupManualCreatedSuccess,
                 "Manual backup created successfully", "Sauvegarde manuelle créée avec succés"},
        TextCase{
            "backupRestoreCloseAndReopen", &S::backupRestoreCloseAndReopen,
            "The backup has been restored successfully.\n\nThe application will now close. Please reopen it "
            "for the changes to take effect.",
            "La sauvegarde a été restaurée avec succès.\n\nL'application va maintenant se fermer. Veuillez "
            "la rouvrir pour prendre en compte les changements."},
        TextCase{"backupRestoreTitle", &S::backupRestoreTitle, "Data Restoration",
                 "Restauration des données de configuration"},
        TextCase{"autoReloadTodayData", &S::autoReloadTodayData, "Reload for today",
                 "      Recharger\npour aujourd'hui"},
        TextCase{"settingsDelayBeforeExpirationDateAlert", &S::settingsDelayBeforeExpirationDateAlert,
                 "Delay to alert of ticket expiration date (in days)",
                 "Jours restants avant expiration billet "},
        TextCase{"settingsPmpCheckLevelActive", &S::settingsPmpCheckLevelActive, "Active",
                 "Vérification en ligne uniquement"},
        TextCase{"scanDetailsActivationDate", &S::scanDetailsActivationDate, "Validation date",
                 "Date d'activation"},
        TextCase{"scanDetailsOwner", &S::scanDetailsOwner, "Owner", "Acheteur"},
        TextCase{"scanDetailsHistory", &S::scanDetailsHistory, "Pass", "Passages"},
        TextCase{"scanInstructionMessageStart", &S::scanInstructionMessageStart, "To scan, press on ",
                 "Pour scanner les billets,\nappuyer sur "},
        TextCase{"scanInstructionMessageYellowBold", &S::scanInstructionMessageYellowBold, "a yellow",
                 "un bouton"},
        TextCase{"scanInstructionMessageYellowBold2", &S::scanInstructionMessageYellowBold2, "button",
                 "jaune"},
        TextCase{"scanInstructionMessageCenter", &S::scanInstructionMessageCenter, " lateral ", " lateral "},
        TextCase{"subscriptionOlderStillValidMessage", &S::subscriptionOlderStillValidMessage,
                 "An older subscription is still stampable.\nStamping will be done on that subscription.",
                 "Un abonnement plus ancien est encore compostable.\nLe compostage sera effectué sur cet "
                 "abonnement."},
        TextCase{"scanTicketStatusDetailTicketRefunded", &S::scanTicketStatusDetailTicketRefunded,
                 "Ticket refunded by insurance", "Billet remboursé par l'assurance"},
        TextCase{"datetime", &S::datetime, "MM/dd/yyyy – HH:mm", "dd/MM/yyyy – HH:mm"},
        TextCase{"date", &S::date, "MM/dd/yy", "dd/MM/yy"},
        TextCase{"searchAccessConfig", &S::searchAccessConfig, "Search an zone", "Rechercher une zone"}),
    [](const auto& info) { return std::string(info.param.name); });

// Messages with an argument. The counts 0, 1 and 7 tell the zero, one and other forms apart: 0
// tickets gives "ticket" in English, though the English plural rule alone would put 0 with the
// other form and give "tickets". A negative count keeps its sign, so -3 gives "-3 events". For a
// select the value is matched by name, and in Role.admin the part after the dot picks the admin
// case; a name without a case, such as guest, gets the other text.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ExactTextTest,
    ::testing::Values(
        TextCase{"tickets0", [](const S& s) { return s.downloadTicketsLabel(0); }, "ticket", "billet"},
        TextCase{"tickets1", [](const S& s) { return s.downloadTicketsLabel(1); }, "ticket", "billet"},
        TextCase{"tickets7", [](const S& s) { return s.downloadTicketsLabel(7); }, "tickets", "billets"},
        TextCase{"remaining0", [](const S& s) { return s.remainingStampsCount(0); }, "remaining pass",
                 "compostage restant"},
        TextCase{"remaining7", [](const S& s) { return s.remainingStampsCount(7); }, "remaining passes",
                 "compostages restant"},
        TextCase{"scanned0", [](const S& s) { return s.validateDownloadTicketsScanned(0); }, "Scanned",
                 "Scanné"},
        TextCase{"scanned1", [](const S& s) { return s.validateDownloadTicketsScanned(1); }, "Scanned",
                 "Scanné"},
        TextCase{"scanned7", [](const S& s) { return s.validateDownloadTicketsScanned(7); }, "Scanned",
                 "Scannés"},
        TextCase{"unsynchronized0", [](const S& s) { return s.synchronizationImpossibleDetails(0); },
                 "There is 0 unsynchronized element found while offline. Please reconnect and sync.",
                 "Vous avez 0 élément non synchronisé et vous êtes hors ligne. Veuillez vous reconnecter au "
                 "réseau."},
        TextCase{"unsynchronized1", [](const S& s) { return s.synchronizationImpossibleDetails(1); },
                 "There is 1 unsynchronized element found while offline. Please reconnect and sync.",
                 "Vous avez 1 élément non synchronisé et vous êtes hors ligne. Veuillez vous reconnecter au "
                 "réseau."},
        TextCase{"unsynchronized7", [](const S& s) { return s.synchronizationImpossibleDetails(7); },
                 "There is 7 Unsynchronized elements found while offline. Please reconnect and sync.",
                 "Vous avez 7 éléments non synchronisés et vous êtes hors ligne. Veuillez vous reconnecter "
                 "au réseau."},
        TextCase{"passagesToday1", [](const S& s) { return s.scanTicketStatusDetailWarningPassagesNb(1); },
                 "Already stamped\n1 times today", "Déjà composté\n1 fois aujourd'hui"},
        TextCase{"createdOn", [](const S& s) { return s.backupCreatedOn("05/03/2026 à 10:00:00"); },
                 "Created on 05/03/2026 à 10:00:00", "Créé le 05/03/2026 à 10:00:00"},
        TextCase{"surveyLogResponse", [](const S& s) { return s.surveyLogResponse("Oui"); }, "Response: Oui",
                 "Réponse: Oui"},
        TextCase{"surveyResponse", [](const S& s) { return s.surveyResponse("Oui"); }, "Response: Oui",
                 "Réponse : Oui"},
        TextCase{"surveyName", [](const S& s) { return s.surveyName("Accueil"); }, "Sondage: Accueil",
                 "Sondage : Accueil"},
        TextCase{"validityEnd", [](const S& s) { return s.scanDetailsValidityEndChip("03/05/26"); },
                 "Exp. 03/05/26", "Exp. 03/05/26"},
        // Without a zero form, 0 takes its category: "one" in French, "other" in English.
        TextCase{"noZeroForm", [](const S& s) { return s.exampleNotificationsCount(0); }, "0 items",
                 "1 objet"},
        TextCase{"negativeCount", [](const S& s) { return s.eventsCount(-3); }, "-3 events", "-3 évènements"},
        // French "many" has no form of its own here and falls back to the other form.
        TextCase{"frenchMany", [](const S& s) { return s.downloadTicketsLabel(1000000); }, "tickets",
                 "billets"},
        TextCase{"selectByName", [](const S& s) { return s.exampleHomeWelcomeRole("manager"); },
                 "Hello manager!", "Salut chef !"},
        TextCase{"selectByEnumName", [](const S& s) { return s.exampleHomeWelcomeRole("Role.admin"); },
                 "Hello admin!", "Bonjour maître !"},
        TextCase{"selectOther", [](const S& s) { return s.exampleHomeWelcomeRole("guest"); },
                 "Hello visitor!", "Coucou !"}),
    [](const auto& info) { return std::string(info.param.name); });

// After a reset the texts are usable without any load: en_US is current and the English table
// answers, plural choice included, with 2 taking the other form.
TEST_F(MessagesTest, BeforeAnyLoadAccessorsGiveEnglish) {
    EXPECT_EQ(messages::currentLocale(), "en_US");
    EXPECT_EQ(S().gate(), "Gate");
    EXPECT_EQ(S().downloadTicketsLabel(2), "tickets");
}

TEST_F(MessagesTest, LoadingALocaleWithoutCatalogueMakesItCurrentWithEnglishTexts) {
    // False reports that no catalogue matches. The load on the next line still makes de_DE
    // current, and the texts fall back to English.
    EXPECT_FALSE(messages::initializeMessages("de_DE"));
    S::load(Locale::fromLanguageTag("de-DE"));
    EXPECT_EQ(messages::currentLocale(), "de_DE");
    EXPECT_EQ(S().gate(), "Gate");
    // German has its own plural rules, which still pick among the English forms.
    EXPECT_EQ(S().exampleNotificationsCount(0), "0 items");
}

TEST_F(MessagesTest, ARegionalFrenchIsServedByTheFrenchCatalogue) {
    // The tag is put in canonical form, so fr-ca becomes current as fr_CA, although the texts come
    // from the catalogue named fr.
    S::load(Locale::fromLanguageTag("fr-ca"));
    EXPECT_EQ(messages::currentLocale(), "fr_CA");
    EXPECT_EQ(S().gate(), "Entrée");
}

// Switches to French, to English and back, so a load that dropped or overwrote the other
// language's texts would show as a wrong gate text.
TEST_F(MessagesTest, BothCataloguesStayRegisteredAcrossLocaleChanges) {
    loadLanguage("fr");
    loadLanguage("en");
    EXPECT_EQ(S().gate(), "Gate");
    loadLanguage("fr");
    EXPECT_EQ(S().gate(), "Entrée");
}

// formatMessage throws std::invalid_argument when it cannot choose a form: a plural refuses a
// string, and a select refuses a default-constructed argument.
TEST_F(MessagesTest, PluralAndSelectRefuseTheWrongKindOfValue) {
    // Index 0 is the English catalogue, as the table test above asserts.
    const MessageData* plural = messageCatalogues()[0].find(MessageKey::downloadTicketsLabel);
    EXPECT_THROW(formatMessage(*plural, QString("two"), "en"), std::invalid_argument);
    const MessageData* select = messageCatalogues()[0].find(MessageKey::exampleHomeWelcomeRole);
    EXPECT_THROW(formatMessage(*select, MessageArgument{}, "en"), std::invalid_argument);
    const MessageCase noOther[] = {{"admin", "Hello admin!"}};
    // A select with a single case: guest does not match admin, and without an other case there is
    // no text to fall back on.
    const MessageData withoutOther{MessageKind::Select, "role", nullptr, noOther};
    EXPECT_THROW(formatMessage(withoutOther, QString("guest"), "en"), std::invalid_argument);
}

// Follows a scope through its life: before it exists the lookup from the child finds nothing,
// while it is attached to the root the child reaches it, and after its end the lookup is empty
// again. The absence comes back from maybeOf as an empty optional and from of as a NullValueError.
TEST_F(MessagesTest, SIsFoundOnlyUnderALocalizationScope) {
    // The scope changes Qt's default locale for the whole process, so the value from before is
    // kept here and put back at the end.
    const QLocale defaultBefore;
    QObject root;
    QObject child(&root);
    EXPECT_FALSE(S::maybeOf(&child).has_value());
    EXPECT_THROW(S::of(&child), NullValueError);

    // Declared outside the block because the scope's callback holds a reference to it and must see
    // the later change.
    QList<Locale> preferred = {Locale::fromLanguageTag("fr-FR")};
    {
        // Building the scope already resolves and loads: fr-FR is reduced to fr, and both the
        // message texts and Qt's default locale turn French without a further call.
        LocalizationScope scope(&root, [&preferred] { return preferred; });
        EXPECT_EQ(scope.resolvedLocale().languageCode, "fr");
        EXPECT_EQ(S::of(&child).gate(), "Entrée");
        EXPECT_EQ(QLocale().language(), QLocale::French);

        // The system's languages changed: the application is told, the scope loads again.
        preferred = {Locale::fromLanguageTag("en-GB")};
        QEvent change(QEvent::LocaleChange);
        // sendEvent delivers at once, so the reload is finished before the next line; a posted
        // event would need the event loop to run first.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
        EXPECT_EQ(S::of(&child).gate(), "Gate");
    }
    // The scope ended with the block, so the lookup fails again although root and child are still
    // alive.
    EXPECT_FALSE(S::maybeOf(&child).has_value());
    QLocale::setDefault(defaultBefore);
}

} // namespace
} // namespace quorvel
