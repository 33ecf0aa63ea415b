/*
 * Drives the advanced settings page through its rows, tabs and buttons, and checks the result in
 * the settings, the stored document and the navigator's route and stack. Two fake servers stand in
 * for two production domains, so a change of domain shows up as a change of host. Most tests store
 * a starting state, open the page and then act on it. A domain change goes from the row to
 * "Validate", then to a warning that must be confirmed before anything is stored, while the log
 * rows store at once.
 */
#include "infrastructure/http_client/access_control_api_client.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/app/screens/settings/settings_fixture.h"
#include "ui/settings/setting_bool_widget.h"
#include "ui/settings/setting_enum_widget.h"
#include "ui/settings/setting_slider_widget.h"
#include "ui/settings/settings_modal_selector_widget.h"

#include <QStackedWidget>

namespace quorvel::test {
namespace {

// The advanced settings where the production "Global" domain is one fake server and "KORVA" another.
class AdvancedSettingsTest : public SettingsTest {
protected:
    void SetUp() override {
        // The base set-up comes first: the configuration dereferenced below is looked up in the
        // locator.
        SettingsTest::SetUp();
        auto& locator = ServiceLocator::instance();
        // The edited configuration is a copy registered in place of the first one, so the object
        // that others may already hold keeps its hosts.
        auto config = std::make_shared<DeploymentConfig>(*locator.get<DeploymentConfig>());
        config->hostsByDomainId["ovr_global_prod"] = globalServer.host();
        config->hostsByDomainId["ovr_korva_prod"] = korvaServer.host();
        locator.registerSingleton<DeploymentConfig>(config);
        client = locator.get<AccessControlApiClient>();
        client->addTrustedRootCertificates(FakeAccessControlServer::caCertificate());
        // Only the Global server gets this account; the KORVA server is given none.
        globalServer.addUser("agent@venue.test", "secret",
                             Json{{"@id", "/api/users/7"}, {"roles", {"ROLE_ADMIN"}}});
    }

    // Stores two ids and a host that agree with each other: the host is the one SetUp maps to
    // "ovr_global_prod". The page then opens with Global as the saved choice and "Validate"
    // disabled.
    void storeGlobalDomain() {
        settings->setApiEnvironmentId("production");
        settings->setApiDomainId("ovr_global_prod");
        settings->setAccessControlApiHost(globalServer.host());
    }
    // A logged-in device on the Global domain, with its zone and gate chosen and its tickets downloaded.
    void storeLoggedInDevice() {
        storeGlobalDomain();
        storeUser({{"ROLE_ADMIN"}});
        storeZone();
        storeGate();
        runTask(
            service<TokenRepositoryInterface>("keyValue")->insert(Token{"access-token", "refresh-token"}));
        settings->setIsTicketsDownloaded(true);
        settings->setIsTutorialAlreadySeen(true);
        // Waits for the pending writes, because callers take a snapshot of the document right
        // afterwards and a late write would make it differ from the later one.
        ASSERT_TRUE(runTask(store()->written()));
    }
    // Needs the page open with Global saved: entry 0 of the row is Global and entry 1 is KORVA, so
    // picking 1 enables "Validate". It returns with the warning still open, for the caller to
    // answer or destroy. It returns void because the ASSERT macros leave a function with a plain
    // return.
    void chooseKorva() {
        choose("domainRow", 1);
        auto* validate = find<StyledActionButton>("validateButton");
        ASSERT_NE(validate, nullptr);
        ASSERT_TRUE(validate->isActionEnabled());
        tap("validateButton");
        ASSERT_NE(qobject_cast<WarningDialogWidget*>(navigator->topDialog()), nullptr);
    }
    QWidget* validateButton() const { return find<QWidget>("validateButton"); }
    // A button that is not on the page counts as disabled.
    bool validateEnabled() const {
        auto* button = find<StyledActionButton>("validateButton");
        return button && button->isActionEnabled();
    }

    FakeAccessControlServer globalServer;
    FakeAccessControlServer korvaServer;
    std::shared_ptr<AccessControlApiClient> client;
    // Filled by the health check test alone; as a member it outlives that test's body.
    std::shared_ptr<NetworkConnectionManager> monitor;
};

TEST_F(AdvancedSettingsTest, TheEnvironmentAndDomainStartFromTheStoredIdsElseFromTheStoredHost) {
    struct Case {
        const char* what;
        std::string environmentId;
        std::string domainId;
        std::string host; // "korva": the KORVA server's host
        QString environmentShown;
        QString domainShown; // empty: no domain row
        bool validateEnabled;
    };
    // In the first case a known domain id does not help: under an unknown environment no domain
    // row appears, though the label reads Production. In the second, the KORVA host decides and
    // overrides the stored "staging". In the third, nothing matches and the first entries are
    // shown.
    const Case cases[] = {
        {"both ids, unknown environment", "nowhere", "ovr_global_prod", "", "Production", "", false},
        {"environment id alone: by host", "staging", "", "korva", "Production", "KORVA", false},
        {"unknown host: production and its first domain", "", "", "elsewhere.invalid", "Production", "Global",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings->setApiEnvironmentId(c.environmentId);
        settings->setApiDomainId(c.domainId);
        // The word "korva" in a case is swapped for the running server's host; other texts are
        // stored as they are, the empty one included.
        settings->setAccessControlApiHost(c.host == "korva" ? korvaServer.host() : c.host);
        openPage("/advanced_settings");
        auto* environment = find<SettingEnumWidget>("environmentRow");
        ASSERT_NE(environment, nullptr);
        EXPECT_EQ(environment->selector()->shownLabel(), c.environmentShown);
        auto* domain = find<SettingEnumWidget>("domainRow");
        // A missing row is compared as an empty text, so one expectation covers both the row's
        // absence and its label.
        EXPECT_EQ(domain ? domain->selector()->shownLabel() : QString(), c.domainShown);
        EXPECT_EQ(find<QWidget>("domainCard"), nullptr);
        EXPECT_EQ(validateEnabled(), c.validateEnabled);
    }
    // The first case again: choosing an environment brings its domains and enables "Validate".
    settings->setApiEnvironmentId("nowhere");
    settings->setApiDomainId("ovr_global_prod");
    openPage("/advanced_settings");
    // Entry 0 is Production, the label already on display, so it is the act of choosing that
    // brings the domain row, not a different label.
    choose("environmentRow", 0);
    ASSERT_NE(find<SettingEnumWidget>("domainRow"), nullptr);
    EXPECT_EQ(find<SettingEnumWidget>("domainRow")->selector()->shownLabel(), "Global");
    EXPECT_TRUE(validateEnabled());
}

TEST_F(AdvancedSettingsTest, ValidatingAgainAfterGoingBackToTheSavedChoiceIsDisabled) {
    storeGlobalDomain();
    openPage("/advanced_settings");
    EXPECT_FALSE(validateEnabled());
    // Another environment differs from what is saved, so "Validate" is enabled; going back to
    // entry 0 selects Global again, which equals the saved domain, and disables it.
    choose("environmentRow", 1);
    EXPECT_TRUE(validateEnabled());
    choose("environmentRow", 0);
    EXPECT_FALSE(validateEnabled()) << "the saved domain is the first one of production";
    // A tap on the disabled button must not open the warning.
    tap("validateButton");
    EXPECT_EQ(navigator->openDialogCount(), 0);
}

TEST_F(AdvancedSettingsTest, CancelEscapeOrATapOutsideTheWarningLeavesTheDocumentByteForByte) {
    storeLoggedInDevice();
    const QByteArray before = documentBytes();
    ASSERT_FALSE(before.isEmpty());
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"cancel", [this] { tapInDialog("warningCancelButton"); }},
        {"escape",
         [this] {
             // The key goes to a button inside the dialog; a push button that is not held down
             // ignores Escape, so the event travels up to its parents.
             QTest::keyClick(navigator->topDialog()->findChild<QPushButton*>("warningCancelButton"),
                             Qt::Key_Escape);
             settle();
         }},
        {"outside",
         [this] {
             // The click is sent to the widget around the dialog, 2 pixels from its corner, where
             // the dialog is not expected to reach.
             QTest::mouseClick(navigator->topDialog()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
             settle();
         }},
    };
    // The page is reopened for each way, so each starts from the saved domain. All three compare
    // with the same snapshot, so a change left by one would also fail the next.
    for (const auto& [what, close] : ways) {
        SCOPED_TRACE(what);
        openPage("/advanced_settings");
        chooseKorva();
        close();
        EXPECT_EQ(navigator->openDialogCount(), 0);
        EXPECT_EQ(route(), "/advanced_settings");
        // Without this wait, a write still under way would be missed by the comparison.
        ASSERT_TRUE(runTask(store()->written()));
        EXPECT_EQ(documentBytes(), before);
    }
}

TEST_F(AdvancedSettingsTest, OkStoresTheDomainLogsTheDeviceOutAndLeavesOnlyTheLoginPage) {
    storeLoggedInDevice();
    // Turned on beforehand so that the stored false checked below can only come from the change of
    // domain.
    settings->setDownloadByShowEnable(true);
    window->resize(tablet);
    window->show();
    // The menu lies under the settings page, making a stack of two; the count of one at the end
    // therefore shows that both are gone.
    navigator->resetTo(navigator->buildScreen("/menu"), "/menu");
    navigator->push("/advanced_settings");
    settle();
    chooseKorva();
    tapInDialog("warningOkButton");
    EXPECT_TRUE(QTest::qWaitFor([this] { return route() == "/login"; }, 5000));
    settle();

    EXPECT_EQ(navigator->stack()->count(), 1);
    EXPECT_EQ(settings->getApiEnvironmentId(), "production");
    EXPECT_EQ(settings->getApiDomainId(), "ovr_korva_prod");
    EXPECT_EQ(settings->getAccessControlApiHost(), korvaServer.host());
    // This key must remain with the value false, whereas the four keys below must be absent
    // altogether.
    EXPECT_EQ(store()->value(setting_key::downloadByShowEnable), Json(false));
    for (const char* key : {"selected_zone", "current_user", "current_token", "selected_gate"})
        EXPECT_FALSE(store()->value(key).has_value()) << key;
    EXPECT_FALSE(settings->getIsTicketsDownloaded());
    EXPECT_FALSE(settings->getIsTutorialAlreadySeen());
}

TEST_F(AdvancedSettingsTest, AfterTheChangeTheHealthChecksCarryNoAuthorizationToTheNewServer) {
    storeGlobalDomain();
    // The client logs in for real first, so that it has a token which could leak into the later
    // checks.
    const Json login = runTask(client->connect("agent@venue.test", "secret"));
    ASSERT_EQ(login.value("code", 0), 200);
    monitor = std::make_shared<NetworkConnectionManager>(client, time);
    ServiceLocator::instance().registerSingleton<NetworkConnectionManager>(monitor);

    openPage("/advanced_settings");
    chooseKorva();
    tapInDialog("warningOkButton");
    ASSERT_TRUE(QTest::qWaitFor([this] { return route() == "/login"; }, 5000));
    monitor->startMonitoring();
    // The clock is the test's but the requests travel over real sockets, so each step of 30 s
    // waits for its request before the next: at least 1 after 30 s, and at least 4 after 120 s.
    for (int check = 1; check <= 4; ++check) {
        advance(std::chrono::seconds(30));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return korvaServer.requestsTo("/_health").size() >= std::size_t(check); }, 5000));
    }
    // Covers whatever reached the new server, not just the health checks.
    for (const RecordedRequest& request : korvaServer.requests())
        EXPECT_FALSE(request.hasHeader("Authorization")) << request.path.toStdString();
}

TEST_F(AdvancedSettingsTest, ResetShowsTheLogDefaultsAtOnceAndKeepsTheHost) {
    storeGlobalDomain();
    // Each value differs from the default expected after the reset: off against on, level 2
    // against 0, 7 days against 30, and level 1 against 3. A row that was not refreshed would
    // therefore show.
    settings->setLogFileEnable(false);
    settings->setLogFileLevel(2);
    settings->setLogFileRetentionDays(7);
    settings->setLogSentryEnable(false);
    settings->setLogSentryLevel(1);
    openPage("/advanced_settings");
    advancedPage()->changeTab(AdvancedSettingsTab::logs);
    settle();
    EXPECT_FALSE(find<SettingBoolWidget>("logOnFileRow")->currentValue());

    advancedPage()->changeTab(AdvancedSettingsTab::backup);
    settle();
    tap("resetAllSettingsButton");
    tapInDialog("resetConfirmButton");
    auto* snack = window->findChild<SnackBar*>();
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), "Settings have been successfully reset");
    // Only the tab changes and the page is not reopened, so the rows must have taken the defaults
    // on the page already open.
    advancedPage()->changeTab(AdvancedSettingsTab::logs);
    settle();
    EXPECT_TRUE(find<SettingBoolWidget>("logOnFileRow")->currentValue());
    EXPECT_EQ(find<SettingEnumWidget>("logOnFileLevelRow")->selectedValue(), 0);
    EXPECT_EQ(find<SettingSliderWidget>("logFileRetentionDaysRow")->selectedValue(), 30);
    EXPECT_TRUE(find<SettingBoolWidget>("logOnSentryRow")->currentValue());
    EXPECT_EQ(find<SettingEnumWidget>("logOnSentryLevelRow")->selectedValue(), 3);
    EXPECT_EQ(settings->getAccessControlApiHost(), globalServer.host());
}

TEST_F(AdvancedSettingsTest, LogRowsStoreAtOnceAndTheLogsButtonPushesTheViewer) {
    openPage("/advanced_settings");
    advancedPage()->changeTab(AdvancedSettingsTab::logs);
    settle();
    choose("logOnSentryLevelRow", 1);
    EXPECT_EQ(settings->getLogSentryLevel(), 1);
    // The row starts switched on, so one tap turns it off, and the setting is read back without
    // any "Validate".
    tap("logOnFileRow");
    EXPECT_FALSE(settings->getLogFileEnable());
    tap("viewLogsButton");
    EXPECT_EQ(route(), "/logs_viewer");
    // The viewer is pushed over the settings page, which stays beneath it.
    EXPECT_EQ(navigator->stack()->count(), 2);
}

// The window destroyed with the domain's warning open, as the program's end destroys it: the change that
// awaited the answer ends on a page already gone without touching it (the sanitizer build sees any touch),
// and nothing is stored.
TEST_F(AdvancedSettingsTest, TheWindowDestroyedUnderTheWarningChangesNothing) {
    storeLoggedInDevice();
    const QByteArray before = documentBytes();
    openPage("/advanced_settings");
    chooseKorva();
    destroyWindowWithDialogsOpen();
    // The settings and their store outlive the window, so they can still be read here; waiting
    // first lets any write begun during the destruction reach the document.
    ASSERT_TRUE(runTask(store()->written()));
    EXPECT_EQ(documentBytes(), before);
    EXPECT_EQ(settings->getApiDomainId(), "ovr_global_prod");
}

} // namespace
} // namespace quorvel::test
