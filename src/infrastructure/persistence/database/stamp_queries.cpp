// The stamps (barcode audits) and the devices that made them: the stamp upsert and the three readers.
#include "infrastructure/persistence/database/my_database.h"

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/model/zone_rule.h"
#include "core/platform/log.h"
#include "infrastructure/persistence/database/criteria.h"
#include "infrastructure/persistence/database/record_json_shapes.h"
#include "infrastructure/persistence/database/table_mapping.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace quorvel {

namespace shapes = db::shapes;

namespace {

constexpr std::int64_t defaultStampLimit = 50;
constexpr std::int64_t surveyLogLimit = 50;

// Received from the server: one row per id, whatever its key columns say.
bool isServerStamp(const BarcodeAudit& stamp) {
    return !stamp.id.empty() && (!stamp.status || *stamp.status == barcode_audit_status::received);
}

template <class Record> Json idOr(const std::shared_ptr<Record>& record, Json none) {
    return record ? Json(record->id) : none;
}

// The row JSON of a stamp: links as their ids, the empty text for a missing one, so that the key columns
// of two copies of one stamp compare equal. An absent part of the upload state is left out of the row: a
// copy that does not carry it (a stamp downloaded from the server) keeps the stored attempt count, code and
// message of a stamp still waiting for upload (a null cell is not written), and a new row takes the columns'
// defaults.
Json stampRow(const BarcodeAudit& stamp) {
    return Json{
        {"id", stamp.id},
        {"ticket", idOr(stamp.ticket, "")},
        {"zoneRule", idOr(stamp.zoneRule, "")},
        {"barcode", json::value(stamp.barcode)},
        {"type", json::value(stamp.type)},
        {"agent", json::value(stamp.agent)},
        {"compostedAt", stamp.compostedAt ? Json(stamp.compostedAt->millisecondsSinceEpoch()) : Json()},
        {"device", idOr(stamp.device, nullptr)},
        {"status", stamp.status.value_or(barcode_audit_status::received)},
        {"cancelBarcodeAudit", stamp.cancelBarcodeAudit.value_or("")},
        {"gate", idOr(stamp.gate, "")},
        {"nbPostHttp", json::value(stamp.nbPostHttp)},
        {"lastCodeHttp", json::value(stamp.lastCodeHttp)},
        {"lastErrorHttp", json::value(stamp.lastErrorHttp)},
        {"surveyOption", idOr(stamp.surveyOption, "")},
        {"zone", idOr(stamp.zone, "")},
        {"source", json::value(stamp.source)},
    };
}

bool isLink(const Json& value) {
    return value.is_string() && !value.get_ref<const std::string&>().empty();
}

// What a reader puts in place of the stored ids. An id left as text reads as a record that has only its id.
struct StampShape {
    bool utcTime = false;           // else local time
    bool storedSurveyOption = true; // the option with its survey's title
    bool storedDevice = true;       // else the id with an empty serial number
    bool storedZoneRule = true;
    bool ticketPeople = false; // the ticket's holder and owner names
    bool rowId = false;        // the query gives the row's rowid as `storedRowIdColumn`
};

constexpr const char* storedRowIdColumn = "quorvel_row_id";

class StampReader {
public:
    StampReader(MyDatabase& database, StampShape shape) : _database(database), _shape(shape) {}

    enum class OnBadStamp { fail, logAndSkip };

    // The stamps of the query's rows, in result order.
    std::vector<BarcodeAudit> readAll(SQLite::Statement& query, OnBadStamp onBad) {
        std::vector<BarcodeAudit> stamps;
        while (query.executeStep()) {
            try {
                stamps.push_back(stamp(_database.barcodeAudits().readRow(query)));
                if (_shape.rowId) {
                    stamps.back().localRowId = query.getColumn(storedRowIdColumn).getInt64();
                }
            } catch (const std::exception& error) {
                if (onBad == OnBadStamp::fail) {
                    query.reset();
                    throw;
                }
                // A stamp nobody sees is an entry nobody uploads: say which one.
                log::e("The stored stamp " + storedKey(query) + " cannot be read and is left out",
                       error.what());
            }
        }
        return stamps;
    }

private:
    // The stamp's time and its rule's dates are taken straight from the rows.
    BarcodeAudit stamp(const db::Row& row) {
        std::optional<db::Row> ruleRow;
        BarcodeAudit stamp =
            db::readWithInstants(record(row, ruleRow), row, shapes::stampInstants, &BarcodeAudit::fromJson,
                                 _shape.utcTime ? db::InstantFlag::utc : db::InstantFlag::local);
        if (ruleRow && stamp.zoneRule) {
            db::carryInstants(*stamp.zoneRule, *ruleRow, shapes::zoneRuleInstants);
        }
        return stamp;
    }

    // The stamp's map without its instants; `ruleRow` gets the stored rule that the map holds, if any.
    Json record(const db::Row& row, std::optional<db::Row>& ruleRow) {
        Json map = row.toJson();
        if (_shape.ticketPeople && isLink(map["ticket"])) {
            map["ticket"] = ticketWithPeople(map["ticket"]);
        }
        if (_shape.storedSurveyOption && isLink(map["surveyOption"])) {
            if (auto option = surveyOption(map["surveyOption"])) {
                map["surveyOption"] = std::move(*option);
            }
        }
        if (!_shape.storedDevice) {
            map["device"] = Json{{"id", map["device"]}, {"serialNumber", ""}};
        } else if (auto device = rowById(_database.devices(), map["device"])) {
            map["device"] = device->toJson();
        }
        if (_shape.storedZoneRule && isLink(map["zoneRule"])) {
            if (ruleRow = rowById(_database.zoneRules(), map["zoneRule"]); ruleRow) {
                // The stored rule alone: the rule of a stamp carries no zone event and no show.
                map["zoneRule"] = ruleRow->toJson();
                db::withoutInstants(map["zoneRule"], shapes::zoneRuleInstants);
            }
        }
        return map;
    }

    std::optional<db::Row> rowById(const db::TableMapping& table, const Json& id) {
        auto& query = _database.prepare("SELECT * FROM " + db::quoteName(table.sqlName()) + " WHERE id = ?");
        query.bind(1, id.get<std::string>());
        if (!query.executeStep()) {
            return std::nullopt;
        }
        auto row = table.readRow(query);
        query.reset();
        return row;
    }

    std::optional<Json> surveyOption(const Json& id) {
        const auto option = rowById(_database.surveyOptions(), id);
        if (!option) {
            return std::nullopt;
        }
        const auto survey = rowById(_database.surveys(), Json(option->text("surveyId").value_or("")));
        const auto title = survey ? survey->text("title") : std::nullopt;
        const Json fields = option->toJson();
        return Json{{"id", fields["id"]},
                    {"type", fields["type"]},
                    {"value", fields["value"]},
                    {"displayOrder", fields["displayOrder"]},
                    {"surveyName", title.value_or("")}};
    }

    // Holder (type 1) and owner (type 0); a later row of a type replaces an earlier one.
    Json ticketWithPeople(const Json& ticketId) {
        Json ticket{{"id", ticketId}};
        auto& query = _database.prepare("SELECT * FROM users WHERE ticket_id = ?");
        query.bind(1, ticketId.get<std::string>());
        while (query.executeStep()) {
            Json person = _database.users().readRow(query).toJson();
            const Json type = person["type"];
            if (type == 0 || type == 1) {
                ticket[type == 1 ? "holder" : "owner"] = Json{{"id", person["id"]},
                                                              {"firstname", person["firstname"]},
                                                              {"lastname", person["lastname"]}};
            }
        }
        return ticket;
    }

    std::string storedKey(const SQLite::Statement& query) const {
        std::vector<std::string> columns{"id"};
        for (const auto& column : _database.barcodeAudits().primaryKey()) {
            columns.push_back(column);
        }
        std::string key;
        for (const auto& column : columns) {
            const auto value = query.getColumn(column.c_str());
            key += (key.empty() ? "" : ", ") + column + "=" + (value.isNull() ? "NULL" : value.getString());
        }
        return "(" + key + ")";
    }

    MyDatabase& _database;
    StampShape _shape;
};

} // namespace

MyDatabase::StampBatch MyDatabase::insertOrUpdateAllBarcodeAudits(const std::vector<BarcodeAudit>& stamps) {
    // Local stamps in their order, then one server stamp per id: the last copy of an id, at its first place.
    std::vector<const BarcodeAudit*> writeList;
    std::vector<const BarcodeAudit*> serverStamps;
    std::unordered_map<std::string, std::size_t> serverPlace;
    for (const auto& stamp : stamps) {
        if (!isServerStamp(stamp)) {
            writeList.push_back(&stamp);
        } else if (const auto [place, added] = serverPlace.try_emplace(stamp.id, serverStamps.size());
                   added) {
            serverStamps.push_back(&stamp);
        } else {
            serverStamps[place->second] = &stamp;
        }
    }
    // A page of a download holds only the server's copies: the server keeps them, and the download makes
    // them durable before its cursor moves past them, so their commits need not wait for the disk. A stamp
    // made here is always synced at its commit.
    const bool onlyServerCopies = writeList.empty();
    writeList.insert(writeList.end(), serverStamps.begin(), serverStamps.end());

    // Every row is built before anything is deleted: a stamp without device, type or time fails the call.
    std::vector<db::Row> rows;
    std::vector<Device> stampDevices;
    // The stamps of a page come from a few devices: each distinct copy of a device is written once.
    std::unordered_set<std::string> devicesSeen;
    rows.reserve(writeList.size());
    for (const auto* stamp : writeList) {
        rows.push_back(db::Row::fromJson(barcodeAudits().schema(), stampRow(*stamp)));
        if (stamp->device) {
            Device device = *stamp->device;
            // The stamps read for upload carry their device as its id with an empty serial number: written
            // back, that must not wipe the stored one.
            if (device.serialNumber == "") {
                device.serialNumber.reset();
            }
            if (devicesSeen.insert(device.toJson().dump()).second) {
                stampDevices.push_back(std::move(device));
            }
        }
    }

    std::optional<ServerCopyWrites> serverCopies;
    if (onlyServerCopies) {
        serverCopies.emplace(*this);
    }
    transaction([&] {
        if (!serverStamps.empty()) {
            // The stored copy of a server stamp goes even when its key columns changed since, so the new copy
            // replaces it. A stamp waiting for upload is never one of them.
            Json ids = Json::array();
            for (const auto* stamp : serverStamps) {
                ids.push_back(stamp->id);
            }
            auto& remove = prepare("DELETE FROM barcode_audits WHERE id IN (SELECT value FROM json_each(?)) "
                                   "AND status NOT IN (0, 3)");
            remove.bind(1, ids.dump());
            remove.exec();
        }
        upsertAll(barcodeAudits(), rows);
    });

    try {
        insertOrUpdateAllDevices(stampDevices);
    } catch (const std::exception& error) {
        log::e("The devices of the stored stamps could not be written", error.what());
    }
    return onlyServerCopies ? StampBatch::serverCopies : StampBatch::withStampsOfThisDevice;
}

void MyDatabase::insertOrUpdateAllDevices(const std::vector<Device>& deviceList) {
    std::vector<db::Row> rows;
    rows.reserve(deviceList.size());
    for (const auto& device : deviceList) {
        rows.push_back(db::Row::fromJson(devices().schema(), device.toJson()));
    }
    upsertAll(devices(), rows);
}

std::vector<BarcodeAudit> MyDatabase::findBarcodeAudits(const std::optional<Json>& criteria,
                                                        std::optional<std::int64_t> limit,
                                                        std::optional<std::int64_t> offset) {
    StampReader reader(*this, StampShape{});
    if (const auto ticketId = db::criterionText(criteria, "ticket_id")) {
        // Every stamp of the ticket: the passage tests count them all.
        auto& query = prepare("SELECT * FROM barcode_audits WHERE ticket_id = ? ORDER BY composted_at DESC");
        query.bind(1, *ticketId);
        return reader.readAll(query, StampReader::OnBadStamp::fail);
    }
    auto& query = prepare("SELECT * FROM barcode_audits LIMIT ? OFFSET ?");
    query.bind(1, limit.value_or(defaultStampLimit));
    query.bind(2, offset.value_or(0));
    return reader.readAll(query, StampReader::OnBadStamp::fail);
}

std::vector<BarcodeAudit> MyDatabase::findNotSynchronizedBarcodeAudits() {
    StampReader reader(
        *this,
        StampShape{.utcTime = true, .storedSurveyOption = false, .storedDevice = false, .rowId = true});
    auto& query = prepare(std::string("SELECT *, rowid AS ") + storedRowIdColumn +
                          " FROM barcode_audits WHERE status IN (0, 3)");
    return reader.readAll(query, StampReader::OnBadStamp::logAndSkip);
}

void MyDatabase::updateBarcodeAuditUploadState(const BarcodeAudit& stamp) {
    if (!stamp.localRowId) {
        throw std::invalid_argument("The stamp " + stamp.id + " was not read from the local database");
    }
    // By rowid, never by key: a NULL barcode finds no row by key, and an upsert would add a second one. Only
    // what the upload learnt is written, so a cancellation made meanwhile keeps its link; a refusal that
    // names no code or reason keeps the earlier refusal's, which the page of unsent stamps shows.
    auto& update = prepare("UPDATE barcode_audits SET id = ?, status = ?, nb_post_http = ?, "
                           "last_code_http = COALESCE(?, last_code_http), "
                           "last_error_http = COALESCE(?, last_error_http) WHERE rowid = ?");
    update.bind(1, stamp.id);
    update.bind(2, stamp.status.value_or(barcode_audit_status::received));
    update.bind(3, stamp.nbPostHttp.value_or(0));
    db::bindValue(update, 4, stamp.lastCodeHttp ? db::Value(*stamp.lastCodeHttp) : db::Value());
    db::bindValue(update, 5, stamp.lastErrorHttp ? db::Value(*stamp.lastErrorHttp) : db::Value());
    update.bind(6, *stamp.localRowId);
    if (update.exec() == 0) {
        log::w("The stamp " + stamp.id + " is no longer stored: its upload state is not kept");
    }
}

std::vector<BarcodeAudit> MyDatabase::findBarcodeAuditsWithSurveys() {
    StampReader reader(*this, StampShape{.storedZoneRule = false, .ticketPeople = true});
    auto& query = prepare("SELECT * FROM barcode_audits WHERE survey_option_id IS NOT '' AND type = ? "
                          "ORDER BY composted_at DESC LIMIT ?");
    query.bind(1, BarcodeAuditType::surveyAnswer);
    query.bind(2, surveyLogLimit);
    return reader.readAll(query, StampReader::OnBadStamp::logAndSkip);
}

} // namespace quorvel
