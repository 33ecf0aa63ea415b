// The ticket lookups and search at the level of record JSON, rows reshaped into the maps that the records
// read, and the statements that they share with the readers of records (ticket_records.cpp).
#include "infrastructure/persistence/database/my_database.h"

#include "infrastructure/persistence/database/criteria.h"
#include "infrastructure/persistence/database/read_snapshot.h"
#include "infrastructure/persistence/database/record_json_shapes.h"
#include "infrastructure/persistence/database/search_index.h"
#include "infrastructure/persistence/database/tables.h"
#include "infrastructure/persistence/database/ticket_row_readers.h"
#include "infrastructure/persistence/database/ticket_search_query.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace quorvel {

namespace shapes = db::shapes;

namespace {

// Looks up and searches tickets, barcodes and surveys, and returns them as JSON. The query methods
// choose a statement from the criteria and bind it; the JSON methods run it through readRows and
// reshape each row. findTicketJsonById builds the full ticket in steps, where later steps read
// what earlier ones put into the JSON, so their order matters. Searches that can use the index
// take a useIndex flag, so that the same read can also run without it.
constexpr std::int64_t defaultTicketLimit = 100;
constexpr std::int64_t defaultBarcodeLimit = 50;

// Treats a missing key and a JSON null alike, as nullptr. The pointer refers into the map, so it
// is good only as long as that value stays in place.
const Json* member(const Json& map, std::string_view key) {
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

// Gives an empty text for a missing, null or non-text value, so callers can bind the result
// without a type check.
std::string textMember(const Json& map, std::string_view key) {
    const Json* value = member(map, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

} // namespace

// Steps the statement to its end and copies the rows out, so callers can go on to prepare other
// statements while they loop over the result.
std::vector<db::Row> MyDatabase::readRows(const db::TableMapping& table, SQLite::Statement& statement) {
    std::vector<db::Row> rows;
    while (statement.executeStep()) {
        rows.push_back(table.readRow(statement));
    }
    return rows;
}

// The first criterion present decides: barcode, then subNumber, then a plain page of tickets.
// Missing criteria throw, but criteria with neither key list the first 100 tickets by default.
SQLite::Statement& MyDatabase::ticketQuery(const std::optional<Json>& criteria,
                                           std::optional<std::int64_t> limit,
                                           std::optional<std::int64_t> offset) {
    if (!criteria) {
        throw std::invalid_argument("findTickets needs criteria");
    }
    static const std::string columns = db::readers::ticketColumns().selectList();
    if (const auto barcode = db::criterionText(criteria, "barcode")) {
        // This branch ignores limit and offset. The join gives one row for each matching barcode,
        // so a ticket that has the value on two barcodes comes twice.
        static const std::string sql = "SELECT " + columns +
                                       " FROM tickets INNER JOIN barcodes ON barcodes.ticket_id = tickets.id "
                                       "WHERE barcodes.value = ?";
        auto& query = prepareLasting(sql);
        query.bind(1, *barcode);
        return query;
    }
    if (const auto subNumber = db::criterionText(criteria, "subNumber")) {
        static const std::string sql =
            "SELECT " + columns + " FROM tickets WHERE sub_number = ? LIMIT ? OFFSET ?";
        auto& query = prepareLasting(sql);
        query.bind(1, *subNumber);
        // Without arguments this reads rows 1 to 100; limit 20 with offset 40 reads rows 41 to 60.
        // No ORDER BY fixes which rows those are.
        query.bind(2, limit.value_or(defaultTicketLimit));
        query.bind(3, offset.value_or(0));
        return query;
    }
    static const std::string sql = "SELECT " + columns + " FROM tickets LIMIT ? OFFSET ?";
    auto& query = prepareLasting(sql);
    query.bind(1, limit.value_or(defaultTicketLimit));
    query.bind(2, offset.value_or(0));
    return query;
}

std::vector<Json> MyDatabase::findTicketsJson(const std::optional<Json>& criteria,
                                              std::optional<std::int64_t> limit,
                                              std::optional<std::int64_t> offset) {
    std::vector<Json> list;
    for (const auto& row : readRows(tickets(), ticketQuery(criteria, limit, offset))) {
        list.push_back(shapes::ticketRecord(row));
    }
    return list;
}

// An exact barcode wins over barcodeLike, and without either the first barcodes are listed, 50 by
// default. useIndex matters only to the barcodeLike branch.
SQLite::Statement& MyDatabase::barcodeQuery(const std::optional<Json>& criteria,
                                            std::optional<std::int64_t> limit, bool useIndex) {
    static const std::string columns = db::readers::barcodeColumns().selectList();
    if (const auto value = db::criterionText(criteria, "barcode")) {
        static const std::string sql = "SELECT " + columns + " FROM barcodes WHERE value = ? LIMIT ?";
        auto& query = prepareLasting(sql);
        query.bind(1, *value);
        query.bind(2, limit.value_or(defaultBarcodeLimit));
        return query;
    }
    if (const auto part = db::criterionText(criteria, "barcodeLike")) {
        auto search = db::TicketSearchQuery::ofBarcodes(*part, limit.value_or(defaultBarcodeLimit));
        if (!useIndex) {
            // The switch must come before prepare, because both the SQL text and the values bound
            // to it are taken from the same search object.
            search = search.withoutIndex();
        }
        auto& query = prepare(search.sql);
        search.bind(query);
        return query;
    }
    static const std::string sql = "SELECT " + columns + " FROM barcodes LIMIT ?";
    auto& query = prepareLasting(sql);
    query.bind(1, limit.value_or(defaultBarcodeLimit));
    return query;
}

std::vector<Json> MyDatabase::findBarcodesJson(const std::optional<Json>& criteria,
                                               std::optional<std::int64_t> limit) {
    const auto read = [&](bool useIndex) {
        // The list is made inside the lambda, so a second run without the index starts empty and
        // cannot repeat rows of the first.
        std::vector<Json> list;
        for (const auto& row : readRows(barcodes(), barcodeQuery(criteria, limit, useIndex))) {
            list.push_back(shapes::barcodeRecord(row));
        }
        return list;
    };
    // Only a search for part of a barcode goes through the fallback. For the other lookups the
    // flag has no effect, so false is passed.
    return db::searchesBarcodePart(criteria) ? db::readWithIndexFallback(searchIndexPath(), read)
                                             : read(false);
}

std::optional<Json> MyDatabase::findSurveyJsonById(const std::string& id) {
    auto& surveyQuery = prepare("SELECT * FROM surveys WHERE id = ? LIMIT 1");
    surveyQuery.bind(1, id);
    const auto found = readRows(surveys(), surveyQuery);
    if (found.empty()) {
        return std::nullopt;
    }
    Json survey = found.front().toJson();
    // The options are read only once the survey is known to exist. A survey without options gets
    // an empty array, not a missing key.
    auto& optionQuery = prepare("SELECT * FROM survey_options WHERE survey_id = ?");
    optionQuery.bind(1, id);
    Json options = Json::array();
    for (const auto& row : readRows(surveyOptions(), optionQuery)) {
        Json option = row.toJson();
        // The five style values are copied under "config" and also stay at the top level of the
        // option.
        option["config"] = Json{{"backgroundColor", option["backgroundColor"]},
                                {"textColor", option["textColor"]},
                                {"borderColor", option["borderColor"]},
                                {"fontSize", option["fontSize"]},
                                {"fontWeight", option["fontWeight"]}};
        options.push_back(std::move(option));
    }
    survey["surveyOptions"] = std::move(options);
    return survey;
}

// Returns the given id once for each row that lists it, so the result serves as a yes or no: empty
// means that scan_zone_price does not name the price.
std::vector<std::string> MyDatabase::zonePriceIdsOfPrice(const std::string& priceId) {
    auto& query = prepare("SELECT price FROM scan_zone_price WHERE price = ?");
    query.bind(1, priceId);
    std::vector<std::string> found;
    while (query.executeStep()) {
        found.push_back(query.getColumn(0).getString());
    }
    return found;
}

// Lists the gates that scan_gate_price pairs with this price; empty when no gate excludes it.
std::vector<std::string> MyDatabase::gatesExcludingPrice(const std::string& priceId) {
    auto& query = prepare("SELECT gate FROM scan_gate_price WHERE price = ?");
    query.bind(1, priceId);
    std::vector<std::string> gates;
    while (query.executeStep()) {
        gates.push_back(query.getColumn(0).getString());
    }
    return gates;
}

std::optional<Json> MyDatabase::findTicketJsonById(const std::string& id) {
    // Declared before the first read and kept until the method returns, so it spans the reads of
    // the ticket and of its parts.
    const db::ReadSnapshot snapshot(*this);
    // Each statement passed here must have the ticket id as its first parameter.
    auto byTicket = [&](const std::string& sql) -> SQLite::Statement& {
        auto& query = prepare(sql);
        query.bind(1, id);
        return query;
    };

    // 1. The ticket itself.
    const auto found = readRows(tickets(), byTicket("SELECT * FROM tickets WHERE id = ?"));
    if (found.empty()) {
        return std::nullopt;
    }
    Json ticket = shapes::ticketRecord(found.front());

    // 2. and 3. Its partner and show replace the stubs when they are stored.
    if (const Json* partner = member(ticket, "partner")) {
        auto& query = prepare("SELECT * FROM partners WHERE id = ?");
        query.bind(1, textMember(*partner, "id"));
        // When no partner row is stored, the stub from ticketRecord stays in the ticket.
        if (const auto rows = readRows(partners(), query); !rows.empty()) {
            ticket["partner"] = rows.front().toJson();
        }
    }
    {
        auto& query = prepare("SELECT * FROM shows WHERE id = ?");
        query.bind(1, textMember(ticket["show"], "id"));
        if (auto rows = readRows(shows(), query); !rows.empty()) {
            ticket["show"] = shapes::showRecordForTicket(rows.front());
        }
    }

    // 4. Barcodes, newest id first; none when there is no row.
    const auto barcodeRows =
        readRows(barcodes(), byTicket("SELECT * FROM barcodes WHERE ticket_id = ? ORDER BY id DESC"));
    if (!barcodeRows.empty()) {
        Json list = Json::array();
        for (const auto& row : barcodeRows) {
            list.push_back(shapes::barcodeRecord(row));
        }
        ticket["barcodes"] = std::move(list);
    }

    // 5. to 7. Seats with their prices; a seat whose price is not stored is left out.
    const auto seatRows = readRows(seats(), byTicket("SELECT * FROM seats WHERE ticket_id = ?"));
    // Set before the seat check, so that a ticket without seats also carries both values.
    ticket["isPriceProofRequired"] = false;
    ticket["priceProofDescriptions"] = "";
    if (!seatRows.empty()) {
        Json seatList = Json::array();
        Json surveyZones = Json::array();
        std::string proofDescriptions;
        for (const auto& seatRow : seatRows) {
            Json seat = shapes::seatRecord(seatRow);
            auto& priceQuery = prepare("SELECT * FROM prices WHERE id = ?");
            priceQuery.bind(1, textMember(seat["price"], "id"));
            const auto priceRows = readRows(prices(), priceQuery);
            if (priceRows.empty()) {
                // The seat is skipped, yet "seats" and "surveyZones" are still written after the
                // loop: a ticket whose only seat has no stored price gets two empty arrays.
                continue;
            }
            const Json priceRow = priceRows.front().toJson();
            // Stays JSON null when the price names no survey or the survey is not stored, and goes
            // into the seat's price that way.
            Json survey;
            if (const Json* surveyId = member(priceRow, "surveyId")) {
                if (auto found = findSurveyJsonById(surveyId->get<std::string>())) {
                    survey = std::move(*found);
                    // displayOrder is the size before the push. With seats whose prices have
                    // survey A, none and survey B, the zones get 0 and 1. Two seats with the same
                    // survey give two zones.
                    surveyZones.push_back(Json{{"survey", survey},
                                               {"mode", textMember(priceRow, "surveyMode")},
                                               {"displayOrder", surveyZones.size()}});
                }
            }
            // Replaces the price stub that was needed to find the row; "id" must stay, since step
            // 10 may read it. priceRow is const, so reading a key adds nothing and each key named
            // here must exist in the row.
            seat["price"] = Json{{"id", priceRow["id"]},
                                 {"valueCents", priceRow["valueCents"]},
                                 {"name", priceRow["name"]},
                                 {"currencyCode", priceRow["currencyCode"]},
                                 {"isProofRequired", priceRow["isProofRequired"]},
                                 {"proofDescription", priceRow["proofDescription"]},
                                 {"survey", survey},
                                 {"surveyMode", priceRow["surveyMode"]}};
            if (priceRow["isProofRequired"] == true) {
                ticket["isPriceProofRequired"] = true;
                const auto description = textMember(priceRow, "proofDescription");
                // Joins the descriptions in seat order and keeps repeats: "A" and "B" give "A\nB",
                // and two seats with "A" give "A\nA".
                proofDescriptions =
                    proofDescriptions.empty() ? description : proofDescriptions + "\n" + description;
                ticket["priceProofDescriptions"] = proofDescriptions;
            }
            seatList.push_back(std::move(seat));
        }
        ticket["seats"] = std::move(seatList);
        ticket["surveyZones"] = std::move(surveyZones);
    }

    // 8. Change events, newest first; none when there is no row.
    const auto changeEventRows = readRows(changeEvents(), byTicket("SELECT * FROM ticket_change_events WHERE "
                                                                   "ticket_id = ? ORDER BY created_at DESC"));
    if (!changeEventRows.empty()) {
        Json list = Json::array();
        for (const auto& row : changeEventRows) {
            list.push_back(shapes::changeEventRecord(row));
        }
        ticket["changeEvents"] = std::move(list);
    }

    // 9. Owner (type 0) and holder (type 1); a later row of a type replaces an earlier one.
    for (const auto& row : readRows(users(), byTicket("SELECT * FROM users WHERE ticket_id = ?"))) {
        // Rows of another type are passed over without an error.
        const auto type = row.integer("type");
        if (type == 0 || type == 1) {
            ticket[type == 0 ? "owner" : "holder"] = shapes::personRecord(row);
        }
    }

    // 10. Exclusions of the seats' prices, applied before the ticket is returned: the decision reads them.
    if (const Json* seatList = member(ticket, "seats")) {
        for (const auto& seat : *seatList) {
            // The seat's own priceIri is preferred, and the id of the price built above is used
            // only when it is missing or null.
            const auto priceId =
                member(seat, "priceIri") ? textMember(seat, "priceIri") : textMember(seat["price"], "id");
            // One listed price is enough to mark the whole ticket, and no later seat clears the
            // mark.
            if (!zonePriceIdsOfPrice(priceId).empty()) {
                ticket["isPriceExcluded"] = true;
            }
            // Assigned anew for each seat, so the last one decides: gates ["g1"] for the first
            // seat and none for the second leave an empty list.
            ticket["gatesIdExcluded"] = gatesExcludingPrice(priceId);
        }
    }
    return ticket;
}

} // namespace quorvel

namespace quorvel {

// Returns nullptr when the criteria and text give no search at all, which callers must turn into
// an empty result. The pointer is to a statement that is already bound and ready to step.
SQLite::Statement* MyDatabase::searchedTicketQuery(const std::optional<Json>& criteria,
                                                   const std::string& text, bool useIndex) {
    auto search = db::TicketSearchQuery::ofTickets(criteria, text);
    if (!search) {
        return nullptr;
    }
    if (!useIndex) {
        search = search->withoutIndex();
    }
    auto& query = prepare(search->sql);
    search->bind(query);
    return &query;
}

std::string MyDatabase::searchIndexPath() {
    // Called for its effect, with the result unused: it has to run before _filePath is read on the
    // next line.
    connection();
    return db::SearchIndex::filePathBeside(_filePath.toStdString());
}

std::vector<Json> MyDatabase::searchTicketsJson(const std::optional<Json>& criteria,
                                                const std::string& text) {
    // The path is worked out before the read starts. The lambda may run with or without the index,
    // and each run builds its own list, which stays empty when there is nothing to search for.
    return db::readWithIndexFallback(searchIndexPath(), [&](bool useIndex) {
        std::vector<Json> list;
        if (auto* query = searchedTicketQuery(criteria, text, useIndex)) {
            for (const auto& row : readRows(tickets(), *query)) {
                list.push_back(shapes::ticketRecord(row));
            }
        }
        return list;
    });
}

} // namespace quorvel
