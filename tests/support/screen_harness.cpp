#include "tests/support/screen_harness.h"

#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/password_hash_verifier.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/config/deployment_config.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/service_locator.h"
#include "core/platform/timer_source.h"
#include "ui/l10n/localization.h"
#include "ui/settings/process_exit.h"
#include "ui/shell/alert_sound_player.h"
#include "ui/shell/vibration.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::test {

ScreenHarness::ScreenHarness() = default;
ScreenHarness::~ScreenHarness() = default;

void ScreenHarness::useLanguage(const QString& language) {
    messages::resetForTesting();
    _scope = std::make_unique<LocalizationScope>(
        qApp, [language] { return QList<Locale>{Locale::fromLanguageTag(language)}; });
}

void ScreenHarness::endLanguage() {
    _scope.reset();
    messages::resetForTesting();
}

void ScreenHarness::buildWindow(QList<Route> routes, const QString& fallback, const QString& objectName) {
    window = std::make_unique<QWidget>();
    if (!objectName.isEmpty())
        window->setObjectName(objectName);
    navigator = new Navigator(window.get());
    navigator->setRoutes(std::move(routes), fallback);
    navigator->setServices(windowServicesFromLocator());
}

WindowServices ScreenHarness::windowServicesFromLocator() {
    const auto& locator = ServiceLocator::instance();
    WindowServices services;
    if (locator.isRegistered<Clock>())
        services.clock = locator.get<Clock>();
    if (locator.isRegistered<TimerSource>())
        services.timers = locator.get<TimerSource>();
    if (locator.isRegistered<ScanReaderManager>())
        services.scanReader = locator.get<ScanReaderManager>();
    if (locator.isRegistered<DeploymentConfig>())
        services.deployment = locator.get<DeploymentConfig>();
    if (locator.isRegistered<PasswordHashVerifier>())
        services.passwordVerifier = locator.get<PasswordHashVerifier>();
    if (locator.isRegistered<AlertSoundPlayer>())
        services.alertSound = locator.get<AlertSoundPlayer>();
    if (locator.isRegistered<Vibration>())
        services.vibration = locator.get<Vibration>();
    if (locator.isRegistered<ProcessExit>())
        services.processExit = locator.get<ProcessExit>();
    if (locator.isRegistered<SettingsManager>())
        services.settings = locator.get<SettingsManager>();
    if (locator.isRegistered<NetworkConnectionManager>())
        services.network = locator.get<NetworkConnectionManager>();
    if (locator.isRegistered<UserRepositoryInterface>("keyValue"))
        services.signedInUser = locator.get<UserRepositoryInterface>("keyValue");
    if (locator.isRegistered<SynchronizationManager>())
        services.newSynchronization = [] { return ServiceLocator::instance().get<SynchronizationManager>(); };
    if (locator.isRegistered<TokenRepositoryInterface>("keyValue"))
        services.sessionToken = locator.get<TokenRepositoryInterface>("keyValue");
    if (locator.isRegistered<GateRepositoryInterface>("keyValue"))
        services.chosenGate = locator.get<GateRepositoryInterface>("keyValue");
    if (locator.isRegistered<AccessControlApiClientInterface>())
        services.server = locator.get<AccessControlApiClientInterface>();
    if (locator.isRegistered<ZoneRepositoryInterface>("keyValue"))
        services.chosenZone = locator.get<ZoneRepositoryInterface>("keyValue");
    if (locator.isRegistered<TicketRepositoryInterface>("database"))
        services.localTickets = locator.get<TicketRepositoryInterface>("database");
    addPlatformDefaults(services);
    return services;
}

void ScreenHarness::closeWindow() {
    if (navigator)
        navigator->closeAllDialogs();
    navigator = nullptr;
    window.reset();
    settle();
}

QWidget* ScreenHarness::showRoute(const QString& route, QSize size, const QVariantMap& arguments) {
    return showScreen(navigator->buildScreen(route, arguments), route, size);
}

QWidget* ScreenHarness::showScreen(QWidget* screen, const QString& route, QSize size) {
    window->resize(size);
    window->show();
    navigator->resetTo(screen, route);
    settle();
    return navigator->currentScreen();
}

void ScreenHarness::settle(int rounds) {
    for (int round = 0; round < rounds; ++round) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void ScreenHarness::click(const QString& name) {
    auto* control = find<QWidget>(name);
    ASSERT_NE(control, nullptr) << name.toStdString();
    ASSERT_TRUE(control->isVisible()) << name.toStdString();
    QTest::mouseClick(control, Qt::LeftButton);
    settle();
}

QString ScreenHarness::screenshotFolder() {
    const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

bool ScreenHarness::saveScreenshot(const QString& name) const {
    // Without the switch the test runs as it would without the picture: no extra settling.
    if (screenshotFolder().isEmpty())
        return true;
    settle();
    return saveScreenshot(window.get(), name);
}

bool ScreenHarness::saveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        return true;
    return widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace quorvel::test

namespace quorvel::test {

bool ScreenHarness::saveScreenshot(const QImage& image, const QString& name) {
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        return true;
    return image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace quorvel::test
