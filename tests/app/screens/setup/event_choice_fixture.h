#pragma once

#include "app/routes.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/service_locator.h"
#include "tests/app/injection_fixture.h"
#include "tests/support/background_work.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/fake_server/venue_generator.h"
#include "tests/support/screen_harness.h"
#include "tests/ui/shell/shell_harness.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvel::test {

// The set-up screens in a window whose navigator holds the program's routes, over the start-up's own
// services on temporary folders, virtual time and the fake server. The download route records the
// arguments it was opened with.
class ChoiceScreenTest : public InjectionTest, public ScreenHarness {
protected:
    void SetUp() override {
        InjectionTest::SetUp();
        useLanguage();
        server = std::make_unique<FakeAccessControlServer>();
        server->setRequireAuthorization(false);
        configureFor(*server);
        // The bars' health checks ask a server that answers at once.
        ServiceLocator::instance().registerSingleton<NetworkConnectionManager>(
            std::make_shared<NetworkConnectionManager>(health, time));
        settings = service<SettingsManager>();

        QList<Route> routes = Routes::getRoutes();
        for (Route& route : routes) {
            if (route.name == QLatin1String("/download_tickets")) {
                route.builder = [this](const QVariantMap& arguments) {
                    downloadArguments.push_back(arguments);
                    auto* label = new QLabel(QStringLiteral("/download_tickets"));
                    label->setObjectName(QStringLiteral("downloadStandIn"));
                    return label;
                };
            }
        }
        buildWindow(routes, QString::fromLatin1(Routes::fallbackRoute), QStringLiteral("choiceTestWindow"));
    }

    void TearDown() override {
        closeWindow();
        server.reset();
        settle();
        test::waitForBackgroundWork(5000);
        endLanguage();
        InjectionTest::TearDown();
    }

    // Shows `route` alone in a window of `size`.
    QWidget* open(const QString& route, QSize size = tablet) { return showRoute(route, size); }
    template <class T> T* find(const QString& name = {}) const { return findOnScreen<T>(name); }
    QString route() const { return navigator->currentRouteName(); }
    bool waitFor(const std::function<bool()>& condition) {
        const bool met = QTest::qWaitFor(condition, 8000);
        settle();
        return met;
    }

    // The list requests the server received on `endpoint`, each as "name=value&..." in order.
    QStringList queriesTo(const QString& endpoint) const {
        QStringList queries;
        for (const RecordedRequest& request : server->requestsTo(endpoint)) {
            QStringList parts;
            for (const auto& [name, value] : request.query)
                parts << name + "=" + value;
            queries << parts.join('&');
        }
        return queries;
    }
    // The message of the error dialog on top, or "" when none is open.
    QString errorDialogText() const {
        QWidget* dialog = navigator->topDialog();
        auto* text = dialog ? dialog->findChild<QLabel*>(QStringLiteral("choiceErrorText")) : nullptr;
        return text ? text->text() : QString();
    }

    // A second page that fails: an error answer, or none at all.
    struct PageFault {
        const char* name;
        Fault fault;
    };
    static std::vector<PageFault> secondPageFaults() {
        return {{"500", Fault::status(500, R"({"hydra:description":"boom"})")}, {"no answer", Fault::hang()}};
    }

    // The count and the first page of `path` pass; the next request, the second page, gets `fault`.
    void failSecondPage(const QString& path, Fault fault) {
        Fault pass = Fault::delayed(std::chrono::milliseconds(0));
        pass.times = 2;
        server->addFault("GET", path, pass);
        server->addFault("GET", path, std::move(fault));
    }

    // The rows of a query on the local database file as they are, each row's columns joined by " ".
    std::vector<std::string> databaseRows(const std::string& sql) const {
        SQLite::Database file((documentsFolder() + "/quorvel_db.sqlite").toStdString(),
                              SQLite::OPEN_READONLY);
        SQLite::Statement query(file, sql);
        std::vector<std::string> rows;
        while (query.executeStep()) {
            std::string row;
            for (int column = 0; column < query.getColumnCount(); ++column)
                row += (column ? " " : "") + query.getColumn(column).getString();
            rows.push_back(row);
        }
        return rows;
    }

    void storeZone(const std::string& id, const std::string& name) {
        runTask(service<ZoneRepositoryInterface>("keyValue")
                    ->insert(Zone::fromJson(Json{{"@id", id}, {"name", name}, {"active", true}})));
    }
    std::optional<Zone> storedZone() {
        return runTask(service<ZoneRepositoryInterface>("keyValue")->findOne(std::string()));
    }

    std::shared_ptr<SwitchableApiClient> health = std::make_shared<SwitchableApiClient>();
    std::unique_ptr<FakeAccessControlServer> server;
    std::shared_ptr<SettingsManager> settings;
    std::vector<QVariantMap> downloadArguments;
};

} // namespace quorvel::test
