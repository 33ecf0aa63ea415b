/*
 * Gives the ticket rule tests a reproducible setting and short builders for the objects hanging
 * off a ticket. The fixture loads the messages and fixes the zone and the current time. The free
 * functions each return a new shared object, with absent fields left as nullopt, so a test can
 * tell an absent value from an empty one.
 */
#pragma once

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/value_object/date_time.h"
#include "tests/support/time_zone.h"
#include "ui/l10n/localization.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::test {

// English messages and a fixed zone, so texts and local times are reproducible.
class TicketRulesTest : public ::testing::Test {
protected:
    // The reset comes first so that messages loaded by an earlier test do not carry over. A failed
    // load is fatal here, and the test body is then skipped.
    void SetUp() override {
        messages::resetForTesting();
        ASSERT_TRUE(messages::initializeMessages(QStringLiteral("en_US")));
    }
    void TearDown() override { messages::resetForTesting(); }

    // Must stay declared before `now`: members are built in order, and the zone has to be in force
    // when the text without an offset is parsed.
    ScopedTimeZone zone{"UTC"};
    // 2026-03-10 12:00:00 local.
    DateTime now = DateTime::parse("2026-03-10T12:00:00");
};

// A positive age lies in the past.
inline DateTime ticketRulesAgo(const DateTime& now, std::chrono::seconds age) {
    return now.subtract(age);
}

// Builds an audit of whatever type is passed, survey answers included. Time, agent and device stay
// absent unless given.
inline BarcodeAuditPtr ticketRulesStamp(std::int64_t type, std::optional<DateTime> at = std::nullopt,
                                        std::optional<std::string> agent = std::nullopt,
                                        DevicePtr device = nullptr) {
    auto audit = std::make_shared<BarcodeAudit>();
    audit->type = type;
    audit->compostedAt = at;
    audit->agent = std::move(agent);
    audit->device = std::move(device);
    return audit;
}

inline DevicePtr ticketRulesDevice(std::string id, std::optional<std::string> type,
                                   std::optional<std::string> serial) {
    auto device = std::make_shared<Device>();
    device->id = std::move(id);
    device->type = std::move(type);
    device->serialNumber = std::move(serial);
    return device;
}

// Text is stored as given, so "None" and "" reach the rules unchanged and their skipping can be
// tested.
inline SeatPtr ticketRulesSeat(std::optional<std::string> door, std::optional<std::string> block,
                               std::optional<std::string> row, std::optional<std::string> number,
                               PricePtr price = nullptr) {
    auto seat = std::make_shared<Seat>();
    seat->door = std::move(door);
    seat->block = std::move(block);
    seat->row = std::move(row);
    seat->number = std::move(number);
    seat->price = std::move(price);
    return seat;
}

// The amount is in cents: 2500 with EUR is shown as "25.0 EUR" in the details.
inline PricePtr ticketRulesPrice(std::optional<std::string> name, std::optional<std::int64_t> cents,
                                 std::optional<std::string> currency) {
    auto price = std::make_shared<Price>();
    price->name = std::move(name);
    price->valueCents = cents;
    price->currencyCode = std::move(currency);
    return price;
}

} // namespace quorvel::test
