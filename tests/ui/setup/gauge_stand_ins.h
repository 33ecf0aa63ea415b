/*
 * Fills the service locator with what a gauge needs in a widget test and hands the entries back as
 * one `Services` value. Creating a `GaugeStandIns` does the registering; the static `services()`
 * only looks things up, so an instance has to be created first. It also has to stay alive while
 * the settings are in use, since their file lies in its temporary folder.
 */
#pragma once

#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/service_locator.h"
#include "core/platform/timer_source.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "tests/support/in_memory_record_repository.h"
#include "ui/setup/gauge_widget.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace quorvel::test {

// Every ticket count answers `count`.
class FixedTicketCounts final : public TicketRepositoryInterface {
public:
    explicit FixedTicketCounts(std::int64_t count) : _count(count) {}
    QCoro::Task<std::int64_t> totalItems(std::optional<Json>) override {
        const std::int64_t count = _count;
        co_return count;
    }

private:
    std::int64_t _count;
};

// What the gauge inside a dialog looks up: no zone or gate chosen, settings over a fresh document, counts
// of 4.
class GaugeStandIns {
public:
    GaugeStandIns() {
        auto& locator = ServiceLocator::instance();
        // The names "keyValue" and "database" given here are the ones `services()` asks for, so
        // both places have to change together.
        locator.registerSingleton<ZoneRepositoryInterface>(
            std::make_shared<InMemoryRecordRepository<Zone, ZoneRepositoryInterface>>(), "keyValue");
        locator.registerSingleton<GateRepositoryInterface>(
            std::make_shared<InMemoryRecordRepository<Gate, GateRepositoryInterface>>(), "keyValue");
        locator.registerSingleton<TicketRepositoryInterface>(std::make_shared<FixedTicketCounts>(4),
                                                             "database");
        auto store = std::make_shared<KeyValueStore>(QDir(_folder.path()).filePath("prefs.json"));
        locator.registerSingleton<SettingsManager>(
            std::make_shared<SettingsManager>(std::make_shared<KeyValueStorage>(store)));
    }

    // What a gauge built now reads: the stand-ins above, and the locator's timers.
    static GaugeWidget::Services services() {
        // The constructor registers no `TimerSource`, so one has to be in the locator already when
        // this is called.
        auto& locator = ServiceLocator::instance();
        return {.chosenZone = locator.get<ZoneRepositoryInterface>("keyValue"),
                .chosenGate = locator.get<GateRepositoryInterface>("keyValue"),
                .localTickets = locator.get<TicketRepositoryInterface>("database"),
                .settings = locator.get<SettingsManager>(),
                .timers = locator.get<TimerSource>()};
    }

private:
    // Deletes the folder and the settings file in it on destruction, so nothing stored carries
    // over to the next test.
    QTemporaryDir _folder;
};

} // namespace quorvel::test
