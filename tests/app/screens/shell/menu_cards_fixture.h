#pragma once

#include "app/menu_services.h"
#include "infrastructure/persistence/database/repository/database_repositories.h"
#include "tests/app/screens/shell/logout_fixture.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/setup/access_config_choice_widget.h"
#include "ui/setup/gate_choice_widget.h"
#include "ui/shell/dialog_overlay.h"
#include "ui/shell/menu_agent_widget.h"
#include "ui/shell/menu_events_widget.h"
#include "ui/shell/menu_gate_widget.h"
#include "ui/shell/menu_zone_widget.h"

#include <QFutureInterface>
#include <QLineEdit>
#include <qcoro/qcorofuture.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace quorvel::test {

// A key-value record store whose first read waits until the test releases it.
template <class Interface, class Record> class HeldRecordRepository final : public Interface {
public:
    explicit HeldRecordRepository(std::optional<Record> record) : _record(std::move(record)) {
        _answer.reportStarted();
    }
    QCoro::Task<std::optional<Record>> findOne(std::string) override {
        auto answer = _answer.future();
        co_await answer;
        co_return _record;
    }
    void release() { _answer.reportFinished(); }

private:
    std::optional<Record> _record;
    QFutureInterface<void> _answer;
};

// A database store whose reads and counts fail.
template <class Interface, class Record> class FailingDatabaseRepository final : public Interface {
public:
    QCoro::Task<std::vector<Record>> find(FindArgs) override {
        throw std::runtime_error("disk I/O error");
        co_return {};
    }
    QCoro::Task<std::int64_t> totalItems(std::optional<Json>) override {
        throw std::runtime_error("disk I/O error");
        co_return 0;
    }
};

// The log-out fixture's services (settings, key-value records, stamps uploaded to the fake server, the
// password hashes) plus the database stores on the fixture's database, and a window whose "/menu" holds
// the cards the test builds. The window has the size of a tablet's screen.
class MenuCardsTest : public LogoutTest {
protected:
    static constexpr const char* zoneChoiceRoute = "/access_config_choice";
    static constexpr const char* gateChoiceRoute = "/gate_choice";
    static constexpr const char* eventChoiceRoute = "/event_choice";

    void SetUp() override {
        LogoutTest::SetUp();
        db::registerDatabaseRepositories(ServiceLocator::instance(), localDatabase);
        QList<Route> routes{{menuRoute, [this](const QVariantMap&) { return menuScreen(); }}};
        for (const char* route :
             {loginRoute, unsentStampsRoute, zoneChoiceRoute, gateChoiceRoute, eventChoiceRoute}) {
            routes.append({route, [route](const QVariantMap&) {
                               auto* label = new QLabel(QString::fromLatin1(route));
                               label->setObjectName(QString::fromLatin1(route));
                               return label;
                           }});
        }
        navigator->setRoutes(routes, menuRoute);
        window->resize(tablet);
    }

    // Shows "/menu" holding what `build` makes, and lets the cards read what they read after their first
    // frame.
    void showMenuWith(std::function<QWidget*()> build) {
        _build = std::move(build);
        navigator->replaceWith(menuRoute);
        settle();
    }
    template <class T> T* find(const QString& name = {}) const { return findOnScreen<T>(name); }

    // The cards over what the test has registered by the time "/menu" builds them.
    MenuAgentWidget* agentCard() const {
        return new MenuAgentWidget(settings,
                                   ServiceLocator::instance().get<UserRepositoryInterface>("keyValue"));
    }
    MenuZoneWidget* zoneCard(std::function<void(bool)> onZoneFound) const {
        auto& locator = ServiceLocator::instance();
        return new MenuZoneWidget(locator.get<ZoneRepositoryInterface>("keyValue"),
                                  locator.get<SynchronizationManager>(), settings, std::move(onZoneFound));
    }
    MenuGateWidget* gateCard(std::function<void(bool)> onGateFound) const {
        auto& locator = ServiceLocator::instance();
        return new MenuGateWidget(locator.get<GateRepositoryInterface>("keyValue"),
                                  locator.get<GateRepositoryInterface>("database"), settings,
                                  std::move(onGateFound));
    }
    static MenuEventsWidget* eventsCard(bool loadFlag) {
        return new MenuEventsWidget(chosenEventsServices(), loadFlag);
    }

    Zone storeZone() {
        Zone zone = Zone::fromJson(Json{{"@id", "/api/zones/1"}, {"name", "Hall A"}});
        run(key_value::ZoneRepository(keyValues).insert(zone));
        return zone;
    }
    void forgetZone() {
        if (auto zone = run(key_value::ZoneRepository(keyValues).findOne(std::string())))
            run(key_value::ZoneRepository(keyValues).remove(*zone));
    }
    void forgetGate() {
        if (auto gate = run(key_value::GateRepository(keyValues).findOne(std::string())))
            run(key_value::GateRepository(keyValues).remove(*gate));
    }
    void storeGate() {
        run(key_value::GateRepository(keyValues).insert(
            Gate::fromJson(Json{{"@id", "/api/gates/2"}, {"name", "North"}})));
    }

    // The password dialog once it is over the screen, else null.
    CheckPasswordDialogWidget* waitForPasswordDialog() {
        return qobject_cast<CheckPasswordDialogWidget*>(waitForDialog());
    }
    // Types `password` in the open password dialog, confirms it and waits until the dialog has gone.
    void answerPassword(CheckPasswordDialogWidget* dialog, const char* password) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("passwordField")), password);
        press(dialog, "mainActionButton");
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->openDialogCount() == 0; }, 5000));
    }
    static bool closesOnOutsideTap(QWidget* dialog) {
        auto* overlay = qobject_cast<DialogOverlay*>(dialog->parentWidget());
        return overlay != nullptr && overlay->closesOnOutsideTap();
    }
    bool waitForRoute(const char* route) {
        return QTest::qWaitFor([&] { return navigator->currentRouteName() == route; }, 5000);
    }

private:
    QWidget* menuScreen() {
        auto* screen = new QWidget;
        screen->setObjectName(QStringLiteral("menuScreen"));
        screen->setAutoFillBackground(true);
        QPalette palette = screen->palette();
        palette.setColor(QPalette::Window, CustomTheme::background);
        screen->setPalette(palette);
        auto* layout = new QVBoxLayout(screen);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(16);
        if (_build)
            layout->addWidget(_build());
        layout->addStretch(1);
        return screen;
    }

    std::function<QWidget*()> _build;
};

} // namespace quorvel::test
