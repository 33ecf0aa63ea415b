/*
 * Builds a window with its navigator around services looked up in the locator, puts one screen in
 * it, drives it and can save it as a picture. A test goes through buildWindow(), then showRoute()
 * or showScreen(), then click() and closeWindow(); showing a screen dereferences the window and
 * navigator, so it can't come first. Showing, clicking and closing end in settle(), so the test
 * resumes once posted work and deferred deletions have run.
 */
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
#include "ui/common/keyboard_rule.h"
#include "ui/l10n/localization.h"
#include "ui/settings/process_exit.h"
#include "ui/shell/alert_sound_player.h"
#include "ui/shell/platform_defaults.h"
#include "ui/shell/vibration.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::test {

// Defined here, where localization.h is included: the header only forward-declares
// LocalizationScope, and unique_ptr needs the complete type to delete it.
ScreenHarness::ScreenHarness() = default;
ScreenHarness::~ScreenHarness() = default;

void ScreenHarness::useLanguage(const QString& language) {
    messages::resetForTesting();
    // The lambda holds its own copy of the language, so it stays valid after this call returns.
    _scope = std::make_unique<LocalizationScope>(
        qApp, [language] { return QList<Locale>{Locale::fromLanguageTag(language)}; });
}

void ScreenHarness::endLanguage() {
    _scope.reset();
    messages::resetForTesting();
}

void ScreenHarness::buildWindow(QList<Route> routes, const QString& fallback, const QString& objectName) {
    // As the program applies it at start, before a window reads its keyboard.
    KeyboardRule::apply();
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
    services.clock = locator.find<Clock>();
    services.timers = locator.find<TimerSource>();
    services.scanReader = locator.find<ScanReaderManager>();
    services.deployment = locator.find<DeploymentConfig>();
    services.passwordVerifier = locator.find<PasswordHashVerifier>();
    services.alertSound = locator.find<AlertSoundPlayer>();
    services.vibration = locator.find<Vibration>();
    services.processExit = locator.find<ProcessExit>();
    services.settings = locator.find<SettingsManager>();
    services.network = locator.find<NetworkConnectionManager>();
    services.signedInUser = locator.find<UserRepositoryInterface>("keyValue");
    // The function stays empty when nothing is registered, so whoever uses it can test for that.
    // When set, it asks the locator at each call, not here.
    if (locator.isRegistered<SynchronizationManager>())
        services.newSynchronization = [] { return ServiceLocator::instance().get<SynchronizationManager>(); };
    services.sessionToken = locator.find<TokenRepositoryInterface>("keyValue");
    services.chosenGate = locator.find<GateRepositoryInterface>("keyValue");
    services.server = locator.find<AccessControlApiClientInterface>();
    services.chosenZone = locator.find<ZoneRepositoryInterface>("keyValue");
    services.localTickets = locator.find<TicketRepositoryInterface>("database");
    addPlatformDefaults(services);
    return services;
}

void ScreenHarness::closeWindow() {
    if (navigator)
        navigator->closeAllDialogs();
    // Cleared before the window goes, so that findOnScreen() called during the destruction returns
    // null instead of following a dying navigator.
    navigator = nullptr;
    window.reset();
    settle();
}

void ScreenHarness::destroyWindowWithDialogsOpen() {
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
    // Asks the navigator again, since the screen may have moved on to another one while settling.
    return navigator->currentScreen();
}

void ScreenHarness::settle(int rounds) {
    for (int round = 0; round < rounds; ++round) {
        QApplication::processEvents();
        // processEvents() called outside a running event loop leaves deferred deletions queued, so
        // they are sent by hand. What a deletion posts in turn is handled in the next round.
        // Nothing waits here: a timer not yet due stays pending.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void ScreenHarness::click(const QString& name) {
    auto* control = find<QWidget>(name);
    // A failed ASSERT leaves only click(), not the test that called it, which goes on to its next
    // line.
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
    // The extension picks the format: "login" in /tmp/shots becomes /tmp/shots/login.png. Only the
    // folder itself is created, so a name such as "a/login" fails to save unless "a" exists.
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
