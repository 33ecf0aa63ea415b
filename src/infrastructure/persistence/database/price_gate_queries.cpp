// Prices, the prices that the zone excludes, the gates and the links of prices to gates.
#include "infrastructure/persistence/database/my_database.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "infrastructure/persistence/database/criteria.h"
#include "infrastructure/persistence/database/record_json_shapes.h"
#include "infrastructure/persistence/database/record_rows.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace quorvel {

namespace {

// The row holds the survey as a bare id in surveyId, while Price::read is handed an object under
// "survey": the id "s7" becomes {"id": "s7"}, and a null stays null because relationToObject
// leaves it alone.
Price priceOfRow(const db::Row& row) {
    Json map = row.toJson();
    map["survey"] = map["surveyId"];
    db::shapes::relationToObject(map, "survey");
    return Price::read(std::move(map));
}

// The rows of one statement, each read by `read`.
template <class Record, class Read>
std::vector<Record> recordsOf(const std::vector<db::Row>& rows, Read read) {
    std::vector<Record> list;
    list.reserve(rows.size());
    for (const auto& row : rows) {
        list.push_back(read(row.toJson()));
    }
    return list;
}

} // namespace

std::vector<Price> MyDatabase::findPrices() {
    std::vector<Price> list;
    // Each row goes through priceOfRow instead of recordsOf, which would pass on the row's JSON
    // without the "survey" object.
    for (const auto& row : readRows(prices(), prepare("SELECT * FROM prices"))) {
        list.push_back(priceOfRow(row));
    }
    return list;
}

void MyDatabase::insertOrUpdateAllPrices(const std::vector<Price>& list) {
    // The reverse of priceOfRow: surveyId is set from the survey's id, or to null for a price
    // without survey, so that findPrices can rebuild the relation later.
    upsertAll(prices(), db::rowsOf(prices().schema(), list, [](const Price& price) {
                  Json map = price.toJson();
                  map["surveyId"] = price.survey ? Json(price.survey->id) : Json();
                  return map;
              }));
}

std::vector<ZonePrice> MyDatabase::findZonePrices(const std::optional<Json>& criteria,
                                                  std::optional<std::int64_t> limit,
                                                  std::optional<std::int64_t> offset) {
    const auto priceId = db::criterionText(criteria, "price_id");
    // A price id wins over paging: limit and offset are used only when the criteria give no
    // price_id.
    const auto rows =
        priceId ? readWhere(zonePrices(), "price = ?", *priceId) : readPage(zonePrices(), limit, offset);
    return recordsOf<ZonePrice>(rows, &ZonePrice::read);
}

void MyDatabase::insertOrUpdateAllZonePrices(const std::vector<ZonePrice>& list) {
    upsertAll(zonePrices(), db::rowsOf(zonePrices().schema(), list, &ZonePrice::toJson));
}

std::vector<Gate> MyDatabase::findGates(std::optional<std::int64_t> limit,
                                        std::optional<std::int64_t> offset) {
    // Limit and offset count gates here, not links; the links of each gate on the page are read
    // afterwards.
    auto list = recordsOf<Gate>(readPage(gates(), limit, offset), &Gate::read);
    for (auto& gate : list) {
        GatePriceList links;
        // With gate_id as the only criterion, findGatePrices takes its "gate = ?" branch. It runs
        // once per gate, so a page of 20 gates costs 21 reads. A gate without links ends up with
        // an empty list.
        for (auto& gatePrice : findGatePrices(Json{{"gate_id", gate.id}})) {
            links.push_back(std::make_shared<GatePrice>(std::move(gatePrice)));
        }
        gate.gatePrices = std::move(links);
    }
    return list;
}

std::int64_t MyDatabase::totalItemsGates() {
    return countOf(prepare("SELECT COUNT(*) FROM scan_gate"));
}

void MyDatabase::insertOrUpdateAllGates(const std::vector<Gate>& list) {
    upsertAll(gates(), db::rowsOf(gates().schema(), list, &Gate::toJson));
}

std::vector<GatePrice> MyDatabase::findGatePrices(const std::optional<Json>& criteria,
                                                  std::optional<std::int64_t> limit,
                                                  std::optional<std::int64_t> offset) {
    const auto priceId = db::criterionText(criteria, "price_id");
    const auto gateId = db::criterionText(criteria, "gate_id");
    std::vector<db::Row> rows;
    // The case with both ids has to be tested first, since either single-id branch would ignore
    // the other id and return too many links. Limit and offset matter only in the last branch,
    // where neither id is given.
    if (priceId && gateId) {
        auto& query = prepare("SELECT * FROM scan_gate_price WHERE price = ? AND gate = ?");
        query.bind(1, *priceId);
        query.bind(2, *gateId);
        rows = readRows(gatePrices(), query);
    } else if (gateId) {
        rows = readWhere(gatePrices(), "gate = ?", *gateId);
    } else if (priceId) {
        rows = readWhere(gatePrices(), "price = ?", *priceId);
    } else {
        rows = readPage(gatePrices(), limit, offset);
    }
    return recordsOf<GatePrice>(rows, &GatePrice::fromJson);
}

std::int64_t MyDatabase::totalItemsGatePrices(const std::optional<Json>& criteria) {
    const auto type = db::criterionText(criteria, "type");
    // The gate or price counted by: a text that must be there.
    auto countBy = [&](const char* key, const char* sql) {
        // Unlike findGatePrices, which falls back to a page of all links, a count without its id
        // throws. Reading *type in the message is fine because countBy is called only after type
        // has matched "byGate" or "byPrice".
        const auto id = db::textCriterion(criteria, key);
        if (!id) {
            throw std::invalid_argument("The count of gate prices of type \"" + *type + "\" needs \"" + key +
                                        "\"");
        }
        auto& query = prepare(sql);
        query.bind(1, *id);
        return countOf(query);
    };
    // An absent type equals none of these texts, so it falls through to the 0 at the end, as an
    // unknown type does; neither throws.
    if (type == "total") {
        return countOf(prepare("SELECT COUNT(*) FROM scan_gate_price"));
    }
    if (type == "byGate") {
        return countBy("gate_id", "SELECT COUNT(*) FROM scan_gate_price WHERE gate = ?");
    }
    if (type == "byPrice") {
        return countBy("price_id", "SELECT COUNT(*) FROM scan_gate_price WHERE price = ?");
    }
    return 0;
}

void MyDatabase::insertOrUpdateAllGatePrices(const std::vector<GatePrice>& list) {
    upsertAll(gatePrices(), db::rowsOf(gatePrices().schema(), list, [](const GatePrice& gatePrice) {
                  Json map = gatePrice.toJson();
                  // The price column takes the bare id, so whatever toJson put under "price" is
                  // replaced by the linked price's id, or by null when the link has no price.
                  map["price"] = gatePrice.price ? Json(gatePrice.price->id) : Json();
                  return map;
              }));
}

} // namespace quorvel
