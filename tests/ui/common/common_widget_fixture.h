#pragma once

#include "core/platform/clock.h"
#include "core/platform/service_locator.h"
#include "core/platform/timer_source.h"
#include "tests/support/screen_harness.h"
#include "tests/support/virtual_time.h"
#include "ui/common/keyboard_rule.h"
#include "ui/common/ui_pause.h"
#include "ui/l10n/localization.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvel::test {

// A shown, active window of 800 x 600 with its navigator and English messages; virtual time as the
// locator's TimerSource and Clock, which the window shares. Everything is undone after the test.
class CommonWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        messages::resetForTesting();
        time = std::make_shared<VirtualTime>();
        ServiceLocator::instance().registerSingleton<TimerSource>(time);
        ServiceLocator::instance().registerSingleton<Clock>(time);
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("testWindow"));
        window->resize(800, 600);
        scope = std::make_unique<LocalizationScope>(
            window.get(), [] { return QList<Locale>{Locale::fromLanguageTag(QStringLiteral("en-US"))}; });
        KeyboardRule::apply();
        navigator = new Navigator(window.get());
        shareRegisteredServices();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override {
        scope.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ServiceLocator::instance().reset();
        setPauseWithoutEventsForTesting({});
        messages::resetForTesting();
        QLocale::setDefault(_localeBefore);
    }

    // The window shares what the locator holds now: call again after registering more.
    void shareRegisteredServices() { navigator->setServices(ScreenHarness::windowServicesFromLocator()); }

    // Runs the event loop until `done` holds (the UI's work is awaited, not timed); false after 5 s.
    static bool waitUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

    std::shared_ptr<VirtualTime> time;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<LocalizationScope> scope;
    Navigator* navigator = nullptr;

private:
    QLocale _localeBefore;
};

} // namespace quorvel::test
