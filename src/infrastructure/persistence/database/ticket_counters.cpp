// Entry counters of the gauge: MyDatabase::totalItemsTickets.
#include "infrastructure/persistence/database/my_database.h"

#include "core/domain/enum/barcode_audit_type.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace quorvel {

namespace {

// Turns a count criterion into one SQL count of tickets. A plain total reads the whole table; the
// other four counts start from one of two full statements, for valid or for scanned tickets, and
// lose the conditions that do not apply. totalItemsTickets checks the criteria, countStatement
// cuts the text, and the gate id is bound as ?1 only when the gate conditions were kept. Both
// statements count distinct ticket ids, so a ticket with three matching seats counts once.
constexpr std::string_view validForm =
    "SELECT COUNT(*) AS _c0 FROM (SELECT DISTINCT tickets.id FROM tickets INNER JOIN seats ON tickets.id = "
    "seats.ticket_id INNER JOIN prices ON prices.id = seats.price_id WHERE tickets.status = 0 AND "
    "tickets.is_insurance_refund = FALSE AND prices.id NOT IN (SELECT DISTINCT scan_gate_price.price FROM "
    "scan_gate_price WHERE scan_gate_price.gate = ?1) AND prices.id NOT IN (SELECT DISTINCT "
    "scan_zone_price.price "
    "FROM scan_zone_price))";

// DISTINCT also makes several stamps of one ticket count once. ?1 stands in two places here, and a
// single bind fills both.
constexpr std::string_view scannedForm =
    "SELECT COUNT(*) AS _c0 FROM (SELECT DISTINCT tickets.id FROM barcode_audits INNER JOIN tickets ON "
    "tickets.id = "
    "barcode_audits.ticket_id INNER JOIN seats ON tickets.id = seats.ticket_id INNER JOIN prices ON "
    "prices.id = "
    "seats.price_id WHERE tickets.status = 0 AND tickets.is_insurance_refund = FALSE AND barcode_audits.type "
    "IN "
    "({entryTypes}) AND barcode_audits.gate_id = ?1 AND barcode_audits.cancel_barcode_audit = '' AND "
    "prices.id "
    "NOT "
    "IN (SELECT DISTINCT scan_gate_price.price FROM scan_gate_price WHERE scan_gate_price.gate = ?1) AND "
    "prices.id "
    "NOT IN (SELECT DISTINCT scan_zone_price.price FROM scan_zone_price))";

// These clauses must equal the joined literals above character for character, spaces included: a
// clause that differs is not found, and its condition silently stays in the statement.
constexpr std::string_view refundClause = " AND tickets.is_insurance_refund = FALSE";
constexpr std::string_view stampGateClause = " AND barcode_audits.gate_id = ?1";
constexpr std::string_view gatePriceClause =
    " AND prices.id NOT IN (SELECT DISTINCT scan_gate_price.price FROM "
    "scan_gate_price WHERE scan_gate_price.gate = ?1)";

std::string without(std::string statement, std::string_view clause) {
    const auto at = statement.find(clause);
    if (at != std::string::npos) {
        statement.erase(at, clause.size());
    }
    return statement;
}

// "1, 2, 3, 6": the entry types as the stamp type table defines them.
std::string entryTypeList() {
    std::string list;
    for (const auto type : BarcodeAuditType::entryTypes) {
        list += (list.empty() ? "" : ", ") + std::to_string(type);
    }
    return list;
}

// The statement of each count, built once from the two full forms by removing clauses.
std::string countStatement(bool scanned, bool onGate, bool withRefunded) {
    std::string statement(scanned ? scannedForm : validForm);
    constexpr std::string_view marker = "{entryTypes}";
    if (const auto at = statement.find(marker); at != std::string::npos) {
        statement.replace(at, marker.size(), entryTypeList());
    }
    if (withRefunded) {
        statement = without(statement, refundClause);
    }
    if (!onGate) {
        // validForm has no stamp gate clause, so the inner removal leaves it unchanged. With both
        // clauses gone no ?1 remains, and the caller must bind nothing.
        statement = without(without(statement, stampGateClause), gatePriceClause);
    }
    return statement;
}

} // namespace

std::int64_t MyDatabase::totalItemsTickets(const std::optional<Json>& criteria) {
    const std::string type =
        criteria && criteria->is_object() && criteria->contains("type") && (*criteria)["type"].is_string()
            ? (*criteria)["type"].get<std::string>()
            : std::string();
    if (type == "total") {
        return countOf(prepare("SELECT COUNT(tickets.id) FROM tickets"));
    }
    const bool scanned = type == "scanned" || type == "scannedOnGate";
    const bool onGate = type == "scannedOnGate" || type == "validOnGate";
    if (!scanned && type != "valid" && type != "validOnGate") {
        // A missing, non-text or unknown type counts as 0, while a known type with incomplete
        // criteria throws below.
        return 0;
    }
    // A known type was found, so criteria holds an object and can be dereferenced. The flag has no
    // default, as either choice would change the count unnoticed.
    const auto refunded = criteria->find("countWithRefunded");
    if (refunded == criteria->end() || !refunded->is_boolean()) {
        throw std::invalid_argument("The ticket count needs \"countWithRefunded\" as true or false");
    }
    std::string gate;
    if (onGate) {
        const auto given = criteria->find("gate");
        if (given == criteria->end() || !given->is_string()) {
            throw std::invalid_argument("The ticket count at a gate needs the gate's id in \"gate\"");
        }
        gate = given->get<std::string>();
    }
    auto& statement = prepare(countStatement(scanned, onGate, refunded->get<bool>()));
    if (onGate) {
        statement.bind(1, gate);
    }
    return countOf(statement);
}

} // namespace quorvel
