// The deleteAll operations: each empties its tables in order; a failure is logged, the next table still goes,
// and the call then throws, so its caller never takes a wipe that left rows behind for one that succeeded.
#include "infrastructure/persistence/database/my_database.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/database/search_index.h"

#include <SQLiteCpp/Database.h>

#include <initializer_list>
#include <stdexcept>

namespace quorvel {

void MyDatabase::deleteAllRows(std::initializer_list<std::string_view> tables) {
    std::string failed;
    for (const auto table : tables) {
        try {
            if (const auto* indexed = db::SearchIndex::of(table)) {
                db::SearchIndex::wipe(connection(), *indexed);
                scheduleSearchIndexCatchUp();
                continue;
            }
            connection().exec("DELETE FROM " + db::quoteName(table));
        } catch (const std::exception& error) {
            log::e("The rows of " + std::string(table) + " could not be deleted", error.what());
            failed += (failed.empty() ? "" : ", ") + std::string(table);
        }
    }
    if (!failed.empty()) {
        throw std::runtime_error("The rows of " + failed + " could not be deleted");
    }
}

void MyDatabase::deleteAllBarcodeAudits() {
    // Stamps waiting for upload are the only record of those entries: they stay until they are sent.
    try {
        connection().exec("DELETE FROM barcode_audits WHERE status NOT IN (0, 3)");
    } catch (const std::exception& error) {
        log::e("The sent stamps could not be deleted", error.what());
        throw std::runtime_error(std::string("The sent stamps could not be deleted: ") + error.what());
    }
}

void MyDatabase::deleteAllEvents() {
    deleteAllRows({"events"});
}
void MyDatabase::deleteAllPrices() {
    deleteAllRows({"prices"});
}
void MyDatabase::deleteAllShows() {
    deleteAllRows({"shows"});
}
void MyDatabase::deleteAllSurveys() {
    deleteAllRows({"survey_options", "surveys"});
}
void MyDatabase::deleteAllTickets() {
    deleteAllRows({"barcodes", "seats", "ticket_change_events", "tickets", "users"});
}
void MyDatabase::deleteAllGatePrices() {
    deleteAllRows({"scan_gate_price"});
}
void MyDatabase::deleteAllGates() {
    deleteAllRows({"scan_gate_price", "scan_gate"});
}
void MyDatabase::deleteAllZonePrices() {
    deleteAllRows({"scan_zone_price"});
}
void MyDatabase::deleteAllZoneEvents() {
    deleteAllRows({"zone_events"});
}
void MyDatabase::deleteAllZoneRules() {
    deleteAllRows({"zone_rules"});
}

std::int64_t MyDatabase::countBarcodeAuditsWaitingForUpload() {
    return countOf(prepare("SELECT COUNT(*) FROM barcode_audits WHERE status IN (0, 3)"));
}

} // namespace quorvel
