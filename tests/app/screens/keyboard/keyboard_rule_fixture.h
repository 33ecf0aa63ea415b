#pragma once

#include "core/application/scan/scan_session.h"
#include "core/config/deployment_config.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "tests/app/screens/scan/scan_screen_fixture.h"
#include "tests/support/background_work.h"
#include "tests/support/bcrypt_test_hash.h"
#include "tests/support/fake_server/venue_generator.h"
#include "tests/support/keyboard_walk.h"
#include "ui/common/bottom_sheet.h"
#include "ui/common/ui_pause.h"
#include "ui/theme/custom_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::test {

// A mark at least as strong as a ring one and a half pixels wide all round, in clear contrast with what it
// covers.
inline constexpr double kReadableMark = 1.5;

// Every screen of the program over one device in service: the scan screen's venue in the local database and
// on the fake server, with the server's zones, events and gates for the set-up screens, an agent allowed
// every page, and the locks' test passwords.
class KeyboardRuleTest : public ScanScreenTest {
protected:
    static constexpr const char* classicPassword = "0412-classic";
    static constexpr const char* advancedPassword = "9731-advanced";

    void SetUp() override {
        ScanScreenTest::SetUp();
        auto& locator = ServiceLocator::instance();
        auto config = std::make_shared<DeploymentConfig>(*locator.get<DeploymentConfig>());
        config->classicPasswordHash = bcryptTestHash(classicPassword);
        config->advancedPasswordHash = bcryptTestHash(advancedPassword);
        locator.registerSingleton<DeploymentConfig>(config);
        navigator->setServices(windowServicesFromLocator());
        setPauseWithoutEventsForTesting([this](std::chrono::milliseconds pause) { time->advance(pause); });
        venue = generateVenue({.tickets = 5});
        venue.serveOn(*server);
        settings->setAccessControlApiHost(server->host());
        // The program's look, whose text fields mark the focus with their border.
        _styleBefore = qApp->styleSheet();
        _paletteBefore = qApp->palette();
        _fontBefore = qApp->font();
        CustomTheme::installMainTheme(*qApp);
    }

    void TearDown() override {
        closeSheets();
        qApp->setStyleSheet(_styleBefore);
        qApp->setPalette(_paletteBefore);
        qApp->setFont(_fontBefore);
        setPauseWithoutEventsForTesting({});
        ScanScreenTest::TearDown();
    }

    // The device as the scan screen finds it: the agent, the zone, no gate, the tickets downloaded.
    void deviceInService() {
        // A case before may have changed the zone or wiped the downloaded data.
        fillVenue();
        runTask(service<UserRepositoryInterface>("keyValue")
                    ->insert(
                        User::fromJson(Json{{"login", "agent@venue.test"},
                                            {"id", "/api/users/7"},
                                            {"roles", {"ROLE_SCAN", "ROLE_SCAN_MARK_DOWN", "ROLE_ADMIN"}}})));
        runTask(service<ZoneRepositoryInterface>("keyValue")
                    ->insert(Zone::fromJson(Json{{"@id", "/api/zones/5"}, {"name", "Main"}})));
        settings->setIsTicketsDownloaded(true);
        settings->setIsUserNewConnection(false);
    }

    // A stamp made here that the server does not take: the log-out is refused while it waits.
    void waitingStamp() {
        server->addFault("POST", "/api/scan/barcode_audits", Fault::status(503).always());
        server->addFault("POST", "/api/scan/barcode_audit_raws", Fault::status(503).always());
        database->insertOrUpdateAllBarcodeAudits(
            {BarcodeAudit::fromJson(Json{{"id", "91"},
                                         {"ticket", "/api/tickets/1"},
                                         {"device", "/api/scan/devices/1"},
                                         {"barcode", "VALID-1"},
                                         {"type", 1},
                                         {"status", 0},
                                         {"compostedAt", "2026-01-01T08:00:00Z"}})});
    }
    static void closeSheets() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* sheet = qobject_cast<BottomSheet*>(widget); sheet && sheet->isVisible())
                sheet->reject();
        }
    }

    // Shows `route` alone at `size`, active, and lets it read what it reads.
    void openRoute(const QString& route, QSize size) {
        closeSheets();
        window->resize(size);
        window->show();
        window->activateWindow();
        QWidget* screen = navigator->buildScreen(route);
        ASSERT_NE(screen, nullptr) << route.toStdString();
        showScreen(screen, route, size);
        letItSettle();
    }

    // The same with a ticket of many barcodes: its details are longer than the dialog at 1280 x 720.
    void openScanWithLongTicket(QSize size) {
        std::vector<std::string> barcodes{"VALID-1"};
        for (int i = 1; i <= 12; ++i)
            barcodes.push_back("VALID-1-" + std::to_string(i));
        database->insertOrUpdateAllTickets({Ticket::fromJson(ticketJson("1", barcodes))});
        openScanWithTicket(size);
    }

    // The scan screen showing a ticket that waits for the agent's stamp, its entries made elsewhere.
    void openScanWithTicket(QSize size) {
        database->connection().exec("DELETE FROM barcode_audits");
        storeEntryFromAnotherDevice();
        settings->setAutomaticStamp(false);
        openRoute("/scan_tickets", size);
        time->advance(std::chrono::seconds(6));
        screen()->session().scan(ScanRequest::typed("VALID-1"));
        waitForLookup();
        letItSettle();
    }

    // The scan screen showing a ticket with "My configuration" open over it, opened as a tap opens it: the
    // focus on its header.
    void openScanWithMyConfiguration(QSize size) {
        openScanWithTicket(size);
        click(QStringLiteral("configResumeHeader"));
        letItSettle();
        ASSERT_TRUE(screen()->isResumeExpanded());
    }

    // Tickets of holders named Marchetti, one of them Ysolde, that a search by name finds.
    void searchablePeople() {
        settings->setLastManualSearchFilter(1); // by name
        insertMarchettis({"Ysolde", "Aurel", "Bettina", "Cosimo"});
    }

    // The search open in the scan screen of the tablet and desktop layouts, with `text` searched and its
    // result cards listed.
    void openScanWithSearchResults(QSize size, const QString& text = QStringLiteral("marchetti")) {
        searchablePeople();
        openRoute("/scan_tickets", size);
        QLineEdit* field = scanField();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, text);
        time->advance(std::chrono::seconds(1));
        waitForSearchedCards();
    }
    // Searches `text` in the search dialog of the mobile layout, open with the focus in its field.
    void searchInDialog(const QString& text = QStringLiteral("marchetti")) {
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(field && field->objectName() == "manualSearchText");
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        waitForSearchedCards();
    }
    void waitForSearchedCards() {
        settle();
        (void)QTest::qWaitFor(
            [this] {
                const auto cards = window->findChildren<QWidget*>(QStringLiteral("ticketSearchCard"));
                return std::any_of(cards.begin(), cards.end(),
                                   [](QWidget* card) { return card->isVisible(); });
            },
            5000);
        letItSettle();
    }

    // Lets the screen read what it reads and draw it, with the time it waits for.
    void letItSettle() {
        for (int round = 0; round < 4; ++round) {
            time->advance(std::chrono::milliseconds(600));
            settle();
            test::waitForBackgroundWork(2000);
            (void)QTest::qWait(5);
        }
        settle();
    }

    void settleKey() { settle(3); }

    // What the device keeps: its settings and set-up, and its stamps.
    std::string deviceState() const {
        auto store = std::static_pointer_cast<KeyValueStorage>(service<KeyValueStorageInterface>())->store();
        const auto document = KeyValueStore::openDocumentOf(store->documentPath());
        return (document ? document->dump() : std::string()) +
               " stamps:" + std::to_string(storedStamps().size());
    }

    GeneratedVenue venue;

private:
    QString _styleBefore;
    QPalette _paletteBefore;
    QFont _fontBefore;
};

} // namespace quorvel::test
