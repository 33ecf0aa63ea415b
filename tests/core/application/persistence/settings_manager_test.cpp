/*
 * Exercises a SettingsManager over a key-value store opened on a temporary file, checking each
 * result twice: through the manager's getter and as the raw JSON value in the store. One table
 * describes the settings, and the first three tests walk it for defaults and round trips, for
 * values of the wrong type, and for the reset. The other tests cover rules that a table row can't
 * express: dates, the cleaning of agent names, and a default worked out from the server's domain.
 * The manager and the raw checks share one store, so a test can write behind the manager's back
 * and see what it reads. Calling SetUp again inside a loop swaps in a new store and manager, so
 * objects built on the old ones must be built again after it.
 */
#include "core/application/persistence/settings_manager.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"

#include "tests/support/temp_dir.h"

#include <functional>
#include <variant>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// One setting: how to read and write it through the manager, as JSON values for comparison.
struct Setting {
    // Used both to look at the raw store and as the trace label of a failure, so it must be the
    // exact key the manager writes.
    std::string key;
    // Compared as JSON, where a boolean and a number are never equal: a setting stored as 1
    // instead of true fails.
    nlohmann::ordered_json defaultValue;              // what the getter gives on a fresh store (null: none)
    nlohmann::ordered_json otherValue;                // a value other than the default, as stored
    // Three states: an empty optional means the reset must leave the value alone, a JSON null
    // means the key must read as absent afterwards, and any other value is what must be stored.
    std::optional<nlohmann::ordered_json> resetValue; // null: removed by the reset; none: untouched
    // The accessors take the manager as an argument and capture nothing, so one table serves each
    // manager that SetUp creates.
    std::function<nlohmann::ordered_json(const SettingsManager&)> get;
    // Two entries wrap a setter that takes no argument. They ignore the given value and expect
    // true to be stored.
    std::function<void(SettingsManager&, const nlohmann::ordered_json&)> set;
};

using J = nlohmann::ordered_json;
// Becomes a filled optional holding a JSON null, which equals what stored() returns for an absent
// key. It must not be confused with the empty optional below.
const J removed = nullptr;
const std::optional<J> untouched = std::nullopt;

// The other value is derived by negating the default, so a boolean row needs no extra argument.
// The parentheses keep the negation right if the default is an expression.
#define BOOL_SETTING(key, getter, setter, def, reset)                                                        \
    Setting {                                                                                                \
        key, def, !(def), reset, [](const SettingsManager& m) { return J(m.getter()); },                     \
            [](SettingsManager& m, const J& v) { m.setter(v.get<bool>()); }                                  \
    }
// Both directions go through a 64-bit integer, and the other value is given by hand because
// nothing can be derived from the default.
#define INT_SETTING(key, getter, setter, def, other, reset)                                                  \
    Setting {                                                                                                \
        key, def, other, reset, [](const SettingsManager& m) { return J(m.getter()); },                      \
            [](SettingsManager& m, const J& v) { m.setter(v.get<std::int64_t>()); }                          \
    }
// Takes no reset argument: rows made with it are expected to survive the reset. A text setting
// that the reset changes would need a Setting written out in full.
#define TEXT_SETTING(key, getter, setter, def, other)                                                        \
    Setting {                                                                                                \
        key, def, other, untouched, [](const SettingsManager& m) { return J(m.getter()); },                  \
            [](SettingsManager& m, const J& v) { m.setter(v.get<std::string>()); }                           \
    }
// The default is null because the getter returns an empty optional on a fresh store. The sample
// ends in 123 milliseconds, so storing whole seconds would lose digits and fail the round trip.
#define PERIOD_SETTING(key, getter, setter)                                                                  \
    Setting {                                                                                                \
        key, nullptr, 1'767'225'600'123, removed,                                                            \
            [](const SettingsManager& m) {                                                                   \
                const auto date = m.getter();                                                                \
                return date ? J(date->millisecondsSinceEpoch()) : J(nullptr);                                \
            },                                                                                               \
            [](SettingsManager& m, const J& v) { m.setter(DateTime::fromMillis(v.get<std::int64_t>())); }    \
    }

// Built once, on the first call, and returned by reference, so each loop sees the same rows in the
// same order. The wrong-type test depends on that order.
const std::vector<Setting>& allSettings() {
    // The first 32 rows carry a reset value and the last 20 are untouched, which gives the 52 and
    // the 32 asserted below. A new setting needs a row here and a change to those numbers. The
    // DEVICE_AGENT row reads with getAgent(false), because the plain getAgent() can answer with
    // the default agent instead of the stored name.
    static const std::vector<Setting> settings = {
        BOOL_SETTING("AUTOMATIC_STAMP", getAutomaticStamp, setAutomaticStamp, true, J(true)),
        BOOL_SETTING("LAST_SEARCH_DISPLAY", getLastSearchDisplay, setLastSearchDisplay, true, J(true)),
        BOOL_SETTING("ACCESS_RIGHT_CHOICE_ENABLE", getZoneAccessRightChoiceEnable,
                     setZoneAccessRightChoiceEnable, false, J(false)),
        BOOL_SETTING("OFFLINE_ENTRY_VALIDATION_ENABLE", getOfflineEntryValidationEnable,
                     setOfflineEntryValidationEnable, false, J(false)),
        INT_SETTING("DELAY_BEFORE_EXPIRATION_DATE_ALERT", getDelayBeforeExpirationDateAlert,
                    setDelayBeforeExpirationDateAlert, 0, 7, J(0)),
        INT_SETTING("EXTERNAL_CHECK_LEVEL", getExternalCheckLevel, setExternalCheckLevel, 1, 2, J(1)),
        INT_SETTING("PMP_CHECK_LEVEL", getPmpCheckLevel, setPmpCheckLevel, 1, 0, J(1)),
        INT_SETTING("VVT_CHECK_LEVEL", getVvtCheckLevel, setVvtCheckLevel, 0, 1, J(0)),
        INT_SETTING("SCAN_APP_BAR_TYPE", getScanAppBarType, setScanAppBarType, 0, 2, J(0)),
        BOOL_SETTING("DISPLAY_SHOW_DETAILS_ENABLE", getDisplayShowDetailsEnable, setDisplayShowDetailsEnable,
                     true, J(true)),
        BOOL_SETTING("DISPLAY_PRICE_DETAILS_ENABLE", getDisplayPriceDetailsEnable,
                     setDisplayPriceDetailsEnable, true, J(true)),
        BOOL_SETTING("DISPLAY_SEATS_DETAILS_ENABLE", getDisplaySeatDetailsEnable, setDisplaySeatDetailsEnable,
                     true, J(true)),
        BOOL_SETTING("COUNT_TICKET_REFUNDED_ON_GAUGE_ENABLE", getCountTicketRefundedOnGaugeEnable,
                     setCountTicketRefundedOnGaugeEnable, false, J(false)),
        BOOL_SETTING("SECURITY_POP_UP_ENABLE", getSecurityPopUpEnable, setSecurityPopUpEnable, true, J(true)),
        BOOL_SETTING("DISCONNECT_ALERT_POPUP_ENABLE", getDisconnectAlertPopupEnable,
                     setDisconnectAlertPopupEnable, true, J(true)),
        INT_SETTING("DISCONNECT_ALERT_POPUP_SOUND_TYPE", getDisconnectAlertPopupSoundType,
                    setDisconnectAlertPopupSoundType, 1, 3, J(1)),
        INT_SETTING("DISCONNECT_ALERT_POPUP_DELAY_BETWEEN_TWO_ALERTS",
                    getDisconnectAlertPopupDelayBetweenTwoAlerts,
                    setDisconnectAlertPopupDelayBetweenTwoAlerts, 30, 5, J(30)),
        INT_SETTING("ACCESS_CONTROL_API_PAGE_SIZE", getAccessControlApiPageSize, setAccessControlApiPageSize,
                    200, 500, J(200)),
        INT_SETTING("MANUAL_SEARCH_DEFAULT_FILTER", getManualSearchDefaultFilter,
                    setManualSearchDefaultFilter, 0, 2, J(0)),
        // The one preference whose reset value differs from its default.
        BOOL_SETTING("AUTO_RELOAD_TODAY_DATA_ENABLE", getAutoReloadTodayDataEnable,
                     setAutoReloadTodayDataEnable, false, J(true)),
        BOOL_SETTING("DOWNLOAD_ONLY_VALID_TICKETS_ENABLE", getDownloadOnlyValidTicketsEnable,
                     setDownloadOnlyValidTicketsEnable, false, J(false)),
        BOOL_SETTING("LOG_FILE_ENABLE", getLogFileEnable, setLogFileEnable, true, J(true)),
        INT_SETTING("LOG_FILE_LEVEL", getLogFileLevel, setLogFileLevel, 0, 2, J(0)),
        BOOL_SETTING("LOG_SENTRY_ENABLE", getLogSentryEnable, setLogSentryEnable, true, J(true)),
        INT_SETTING("LOG_SENTRY_LEVEL", getLogSentryLevel, setLogSentryLevel, 3, 2, J(3)),
        INT_SETTING("LOG_FILE_RETENTION_DAYS", getLogFileRetentionDays, setLogFileRetentionDays, 30, 7,
                    J(30)),
        Setting{"SYNCHRO_ON_SCAN_ENABLE", true, true, J(true),
                [](const SettingsManager& m) { return J(m.getSynchroOnScanEnable()); },
                [](SettingsManager& m, const J&) { m.setSynchroOnScanEnable(); }},
        INT_SETTING("SCAN_MANUAL_COUNTER", getScanManualCounter, setScanManualCounter, 0, 12, J(0)),
        Setting{"USE_CACHE_FOR_INITIAL_DOWNLOAD_ENABLE", true, true, J(true),
                [](const SettingsManager& m) { return J(m.getUseCacheForInitialDownload()); },
                [](SettingsManager& m, const J&) { m.setUseCacheForInitialDownload(); }},
        BOOL_SETTING("ALL_EVENTS_SELECTED_ENABLE", getAllEventsSelected, setAllEventsSelected, false,
                     J(false)),
        PERIOD_SETTING("SELECTED_PERIOD_START_DATE", getSelectedPeriodStartDate, setSelectedPeriodStartDate),
        PERIOD_SETTING("SELECTED_PERIOD_END_DATE", getSelectedPeriodEndDate, setSelectedPeriodEndDate),
        TEXT_SETTING("ACCESS_CONTROL_API_HOST", getAccessControlApiHost, setAccessControlApiHost, "",
                     "api.example.test/prefix"),
        TEXT_SETTING("API_ENVIRONMENT_ID", getApiEnvironmentId, setApiEnvironmentId, "", "staging"),
        TEXT_SETTING("API_DOMAIN_ID", getApiDomainId, setApiDomainId, "", "global"),
        BOOL_SETTING("DOWNLOAD_BY_SHOW_ENABLE", getDownloadByShowEnable, setDownloadByShowEnable, true,
                     untouched),
        BOOL_SETTING("DOWNLOAD_BY_SHOW_ASKED", getDownloadByShowAsked, setDownloadByShowAsked, false,
                     untouched),
        BOOL_SETTING("IS_TICKETS_DOWNLOADED", getIsTicketsDownloaded, setIsTicketsDownloaded, false,
                     untouched),
        BOOL_SETTING("IS_USER_NEW_CONNECTION", getIsUserNewConnection, setIsUserNewConnection, true,
                     untouched),
        BOOL_SETTING("IS_TUTORIAL_ALREADY_SEEN", getIsTutorialAlreadySeen, setIsTutorialAlreadySeen, false,
                     untouched),
        TEXT_SETTING("PREVIOUS_SCREEN", getPreviousScreen, setPreviousScreen, "", "/menu"),
        TEXT_SETTING("MANUAL_BARCODE", getManualBarcodeOverride, setManualBarcodeOverride, "", "PMP123"),
        INT_SETTING("LAST_MANUAL_SEARCH_FILTER", getLastManualSearchFilter, setLastManualSearchFilter, 0, 3,
                    untouched),
        BOOL_SETTING("SURVEY_PHYSICAL_RETURN_ENABLE", getSurveyPhysicalReturnEnable,
                     setSurveyPhysicalReturnEnable, false, untouched),
        BOOL_SETTING("SURVEY_ON_MOBILE_ENABLE", getSurveyOnMobileEnable, setSurveyOnMobileEnable, true,
                     untouched),
        BOOL_SETTING("FREE_ON_MOBILE_ENABLE", getFreeOnMobileEnable, setFreeOnMobileEnable, true, untouched),
        Setting{"DEVICE_AGENT", "", "Gate12", untouched,
                [](const SettingsManager& m) { return J(m.getAgent(false)); },
                [](SettingsManager& m, const J& v) { m.setAgent(v.get<std::string>()); }},
        TEXT_SETTING("DEVICE_DEFAULT_AGENT", getDefaultAgent, setDefaultAgent, "", "agent_1"),
        TEXT_SETTING("HTTP_X_APP_INFO", getHttpXAppInfo, setHttpXAppInfo, "",
                     "Quorvel-Android#2.8.1+20801#pc#x#1#a"),
        TEXT_SETTING("SCAN_READER_TYPE", getScanReaderType, setScanReaderType, "unknown", "keyboard"),
        BOOL_SETTING("ALLOW_BAD_CERTIFICATES", getAllowBadCertificates, setAllowBadCertificates, false,
                     untouched),
        Setting{"DISCONNECT_ALERT_POPUP_LAST_DISPLAY", 0, 1'767'225'600'456, untouched,
                [](const SettingsManager& m) {
                    // This getter returns a plain date, not an optional, so an absent value shows
                    // up as 0 milliseconds rather than null.
                    return J(m.getDisconnectAlertPopupLastAlert().millisecondsSinceEpoch());
                },
                [](SettingsManager& m, const J& v) {
                    m.setDisconnectAlertPopupLastAlert(DateTime::fromMillis(v.get<std::int64_t>()));
                }},
    };
    return settings;
}

// A log printer that keeps messages in memory so that a test can inspect them after the calls that
// caused them.
struct CapturedWarnings : LogPrinter {
    std::vector<std::string> lines;
    void print(const LogRecord& record) override {
        // An exact match on the level: errors and informational records are dropped, not just
        // those below a warning.
        if (record.level == LogLevel::warning)
            lines.push_back(record.message);
    }
};

class SettingsManagerTest : public test::TempDirTest {
protected:
    // The framework calls this before each test, and two tests call it again from their loops to
    // start from an empty store.
    void SetUp() override {
        test::TempDirTest::SetUp();
        // The counter goes up before use, giving prefs_1.json, then prefs_2.json, and so on. A new
        // name keeps a later store from loading what an earlier one wrote.
        store = std::make_shared<KeyValueStore>(tempFile(QString("prefs_%1.json").arg(++_opened)));
        storage = std::make_shared<KeyValueStorage>(store);
        settings = std::make_unique<SettingsManager>(storage);
    }

    // The raw stored value, or null when absent.
    J stored(const std::string& key) const { return store->value(key).value_or(J(nullptr)); }

    // Kept beside the manager so that tests can plant raw values, including ones no setter would
    // write, and read back exactly what was stored.
    std::shared_ptr<KeyValueStore> store;
    std::shared_ptr<KeyValueStorage> storage;
    std::unique_ptr<SettingsManager> settings;

private:
    // Starts at zero for each test, since the framework creates a new fixture object for every
    // one, and grows only with repeated SetUp calls inside that test.
    int _opened = 0;
};

TEST_F(SettingsManagerTest, EverySettingHasItsKeyTypeAndDefault) {
    // Guards the table itself: a row lost or added by accident stops the test here instead of
    // silently changing what is covered.
    ASSERT_EQ(allSettings().size(), 52u);
    for (const auto& setting : allSettings()) {
        SCOPED_TRACE(setting.key);
        SetUp(); // a fresh store per setting: the agent setters also write the x-app-info text
        EXPECT_EQ(setting.get(*settings), setting.defaultValue) << "fresh store";
        // Must come after the getter and before the setter, or it would not show that reading a
        // default leaves the store alone.
        EXPECT_EQ(stored(setting.key), nullptr) << "a getter writes nothing";

        // The sample agent names, such as Gate12 and agent_1, hold only characters that the
        // cleaning keeps, so the stored text can be compared directly with the given one.
        setting.set(*settings, setting.otherValue);
        EXPECT_EQ(stored(setting.key), setting.otherValue) << "stored under its key with its type";
        EXPECT_EQ(setting.get(*settings), setting.otherValue) << "read back";
    }
}

TEST_F(SettingsManagerTest, ASettingStoredWithTheWrongTypeReadsAsItsDefaultWithAWarning) {
    auto warnings = std::make_shared<CapturedWarnings>();
    // The logger is shared by the whole process, so the printer has to be taken off again before
    // the test ends.
    Logger::instance().addPrinter(warnings);
    for (const auto& setting : allSettings()) {
        SCOPED_TRACE(setting.key);
        // Picks a type the getter can't accept: a number where the default is text, and text
        // everywhere else, including the two period dates whose default is null.
        store->setValue(setting.key, setting.defaultValue.is_string() ? J(42) : J("not a number"));
        EXPECT_EQ(setting.get(*settings), setting.defaultValue);
    }
    // Removed before the ASSERT below, because a failing ASSERT returns from the test at once and
    // would leave the printer registered for later tests.
    Logger::instance().removePrinter(warnings);
    // Calling front() on an empty vector is undefined, so this has to stop the test rather than
    // merely record a failure.
    ASSERT_FALSE(warnings->lines.empty());
    // The first warning must name the first row of the table, so moving AUTOMATIC_STAMP from the
    // top means changing this line too.
    EXPECT_NE(warnings->lines.front().find("AUTOMATIC_STAMP"), std::string::npos);
}

TEST_F(SettingsManagerTest, TheResetRewritesExactlyTheThirtyTwoPreferences) {
    // Written straight to the store, not through the setters, because the agent setters would also
    // change the x-app-info text and upset the comparison.
    for (const auto& setting : allSettings())
        store->setValue(setting.key, setting.otherValue);
    settings->resetToDefaults();

    int rewritten = 0;
    for (const auto& setting : allSettings()) {
        SCOPED_TRACE(setting.key);
        if (!setting.resetValue) {
            EXPECT_EQ(stored(setting.key), setting.otherValue) << "not reset";
            continue;
        }
        ++rewritten;
        // For the two period dates the expected value is a JSON null, which matches a key that the
        // reset removed.
        EXPECT_EQ(stored(setting.key), *setting.resetValue);
    }
    EXPECT_EQ(rewritten, 32);

    // On a fresh store the reset leaves the connection absent and turns the automatic reload on.
    auto fresh = std::make_shared<KeyValueStore>(tempFile("fresh.json"));
    SettingsManager freshSettings(std::make_shared<KeyValueStorage>(fresh));
    // Read before and after the reset on purpose: false is the default of an empty store, while
    // true is the value the reset writes.
    EXPECT_FALSE(freshSettings.getAutoReloadTodayDataEnable());
    freshSettings.resetToDefaults();
    EXPECT_TRUE(freshSettings.getAutoReloadTodayDataEnable());
    // The store returns an optional, and an empty one means the key is absent, which an empty text
    // would not be.
    EXPECT_FALSE(fresh->value("ACCESS_CONTROL_API_HOST"));
}

TEST_F(SettingsManagerTest, ThePeriodDatesAreMillisecondsWhereZeroAndNoneMeanNoDate) {
    // Carries 456 microseconds beyond the millisecond. They are dropped on storage: ...123456
    // microseconds is stored as ...123 milliseconds and reads back as ...123000 microseconds.
    const auto withMicros = DateTime::fromMicros(1'767'225'600'123'456);
    settings->setSelectedPeriodStartDate(withMicros);
    EXPECT_EQ(stored("SELECTED_PERIOD_START_DATE"), J(1'767'225'600'123));
    const auto read = settings->getSelectedPeriodStartDate();
    ASSERT_TRUE(read);
    // The instant is kept, but the date comes back marked as local time, not UTC.
    EXPECT_FALSE(read->isUtc());
    EXPECT_EQ(read->microsecondsSinceEpoch(), 1'767'225'600'123'000);

    settings->setSelectedPeriodStartDate(std::nullopt);
    EXPECT_EQ(stored("SELECTED_PERIOD_START_DATE"), nullptr);
    // Planted raw to show that a stored zero reads as no date, the same as an absent value.
    store->setValue("SELECTED_PERIOD_END_DATE", 0);
    EXPECT_EQ(settings->getSelectedPeriodEndDate(), std::nullopt);

    EXPECT_FALSE(settings->getDisconnectAlertPopupLastAlert().isUtc());
    // Unlike the period dates, the last alert has no empty state: with nothing stored it is the
    // epoch itself, in local time.
    EXPECT_EQ(settings->getDisconnectAlertPopupLastAlert().microsecondsSinceEpoch(), 0);
}

TEST_F(SettingsManagerTest, TheAgentNameIsCleanedAndBecomesTheLastFieldOfTheAppInfoText) {
    // Ends with the separator, so whatever follows it is the last field, the one that setAgent
    // replaces.
    const std::string prefix = "Quorvel-Android#2.8.1+20801#PC-ENTREE#windows-10#abc#";
    const std::string letters300(300, 'a');
    std::string accents260;
    // An accented letter takes two bytes in UTF-8 but one UTF-16 unit, so this text is 260 units
    // long and past the limit of 255 by either measure.
    for (int i = 0; i < 260; ++i)
        accents260 += "é";
    struct Case {
        const char* name;
        std::string agent;
        std::string appInfoBefore;
        std::string storedAgent;
        std::string appInfoAfter;
    };
    // The length is cut before the characters are cleaned. The row of 260 accents and a z shows
    // the order: the cut drops the z, the cleaning then drops the accents, and nothing is left, so
    // the default agent goes into the text. Cleaning first would have kept the z. Likewise 300
    // letters come out as 250, while 255 stay whole.
    const std::vector<Case> cases = {
        {"hyphen, blank and accent", "Gate-12 é", prefix + "OldAgent", "Gate12", prefix + "Gate12"},
        {"longer than 255: cut to 250, the marker removed", letters300, prefix + "x", std::string(250, 'a'),
         prefix + std::string(250, 'a')},
        {"255 exactly is kept whole", std::string(255, 'b'), prefix, std::string(255, 'b'),
         prefix + std::string(255, 'b')},
        {"underscore and digits kept", "agent_07", prefix + "", "agent_07", prefix + "agent_07"},
        {"accents past 255 units: the cut drops the last letter", accents260 + "z", prefix + "x", "",
         prefix + "Default1"},
        {"only punctuation gives the default agent", " -!? ", prefix + "OldAgent", "", prefix + "Default1"},
        {"a text without # becomes the agent alone", "Gate 3", "no-separator", "Gate3", "Gate3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setDefaultAgent("Default 1");
        // Set after the default agent, because setDefaultAgent rewrites this text itself when the
        // row before left an empty agent stored. The other order could spoil the starting text.
        settings->setHttpXAppInfo(c.appInfoBefore);
        settings->setAgent(c.agent);
        // When cleaning leaves nothing, the empty text is what gets stored. The default agent is
        // substituted on reading and in the app info text, not in this key.
        EXPECT_EQ(stored("DEVICE_AGENT"), c.storedAgent);
        EXPECT_EQ(settings->getHttpXAppInfo(), c.appInfoAfter);
        EXPECT_EQ(settings->getAgent(), c.storedAgent.empty() ? "Default1" : c.storedAgent);
        // Passing false turns the fallback off and gives the stored name even when it is empty.
        EXPECT_EQ(settings->getAgent(false), c.storedAgent);
    }
}

TEST_F(SettingsManagerTest, TheDefaultAgentRewritesTheAppInfoTextOnlyWhileTheAgentIsStoredEmpty) {
    const std::string prefix = "Quorvel-Android#2.8.1+20801#PC#windows-10#abc#";
    settings->setHttpXAppInfo(prefix + "Before");
    // The agent key has not been written yet. An absent agent is not treated like an empty one, so
    // the text keeps its last field.
    settings->setDefaultAgent("Night shift");
    EXPECT_EQ(settings->getDefaultAgent(), "Nightshift");
    EXPECT_EQ(settings->getHttpXAppInfo(), prefix + "Before") << "no agent stored";

    settings->setAgent("Marie");
    settings->setDefaultAgent("Day");
    EXPECT_EQ(settings->getHttpXAppInfo(), prefix + "Marie") << "an agent name is stored";

    // Storing an empty agent puts the current default, Day, into the text at once. From then on
    // each new default replaces it, as the next step shows.
    settings->setAgent("");
    EXPECT_EQ(settings->getHttpXAppInfo(), prefix + "Day");
    // The accented capital and the blank are both removed, which leaves vening2.
    settings->setDefaultAgent("Évening 2");
    EXPECT_EQ(settings->getHttpXAppInfo(), prefix + "vening2");
}

TEST_F(SettingsManagerTest, TheDownloadByShowDefaultFollowsTheServerDomain) {
    // A small table: ids and hosts to labels.
    DomainLabelLookup domains{
        [](const std::string& environment, const std::string& domain) -> std::optional<std::string> {
            if (environment == "production" && domain == "talis")
                return "TALIS";
            if (environment == "production" && domain == "global")
                return "Global";
            // No label for these ids, which is what lets the lookup by host have its say.
            return std::nullopt;
        },
        [](const std::string& host) -> std::optional<std::string> {
            if (host == "korva.example.test")
                return "KORVA";
            return std::nullopt;
        }};
    struct Case {
        const char* name;
        std::string environment, domain, host;
        bool expected;
    };
    // Expected is false when the label found is TALIS or KORVA. In the second row the ids give
    // Global although the host alone would give KORVA, so a match by ids settles it before the
    // host counts.
    const std::vector<Case> cases = {
        {"ids naming TALIS", "production", "talis", "", false},
        {"ids naming another domain", "production", "global", "korva.example.test", true},
        {"unknown ids fall back to the host", "production", "nowhere", "korva.example.test", false},
        {"one id empty: the host decides", "", "talis", "korva.example.test", false},
        {"nothing matches", "", "", "unknown.example.test", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each row: the value stored at the end of the row before would otherwise win
        // over the computed default.
        SetUp();
        SettingsManager withDomains(storage, domains);
        withDomains.setApiEnvironmentId(c.environment);
        withDomains.setApiDomainId(c.domain);
        withDomains.setAccessControlApiHost(c.host);
        // The ids and host were stored after the manager was built, so the default has to be
        // worked out at the time of reading.
        EXPECT_EQ(withDomains.getDownloadByShowEnable(), c.expected);
        // Stores the opposite of the computed default, so that reading it back can't be confused
        // with computing it again.
        withDomains.setDownloadByShowEnable(!c.expected);
        EXPECT_EQ(withDomains.getDownloadByShowEnable(), !c.expected) << "a stored value wins";
    }
}

TEST_F(SettingsManagerTest, TheDownloadByShowDefaultReadsTheTableOfServerEnvironments) {
    std::map<std::string, std::string> hosts;
    // Gives each known domain a host made from its own id, so that a host in the table leads back
    // to exactly one domain.
    for (const auto& id : EnvironmentConfig::domainIds())
        hosts[id] = id + ".example.test";
    auto environments = std::make_shared<const EnvironmentConfig>(hosts);
    SettingsManager withTable(storage, DomainLabelLookup::in(environments));
    EXPECT_TRUE(withTable.getDownloadByShowEnable()) << "no domain known";
    withTable.setApiEnvironmentId("production");
    withTable.setApiDomainId("ovr_talis_prod");
    EXPECT_FALSE(withTable.getDownloadByShowEnable());
    // Emptying the domain id makes the lookup by ids miss. The host below, built by the loop above
    // from the id ovr_korva_test, then decides alone.
    withTable.setApiDomainId("");
    withTable.setAccessControlApiHost("ovr_korva_test.example.test");
    EXPECT_FALSE(withTable.getDownloadByShowEnable()) << "found by host";
}

} // namespace
} // namespace quorvel
