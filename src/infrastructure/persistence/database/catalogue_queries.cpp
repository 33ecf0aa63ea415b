// Shows, events, surveys and access rights: rows reshaped into the maps that the records read, and back.
#include "infrastructure/persistence/database/my_database.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "infrastructure/persistence/database/record_json_shapes.h"
#include "infrastructure/persistence/database/row_instants.h"

#include <SQLiteCpp/Statement.h>

namespace quorvel {

namespace {

// The show's event, venue and promoter are rebuilt from the names the row keeps; a show without event gets
// the empty text as its event id, so that it still reads as a show.
Show showOfRow(const db::Row& row, bool withVenueTown) {
    Json map = db::shapes::showRecordForTicket(row);
    if (withVenueTown) {
        map["venue"]["town"] = map["venueTown"];
    }
    Show show = Show::fromJson(std::move(map));
    show.startAt = row.dateTime("startAt");
    show.endAt = row.dateTime("endAt");
    return show;
}

// Statistics that cannot be decoded are no reason to lose the event.
Json decodedStats(const std::optional<std::string>& stored) {
    if (!stored || stored->empty()) {
        return nullptr;
    }
    try {
        return json::parse(*stored);
    } catch (const JsonReadError&) {
        return nullptr;
    }
}

Event eventOfRow(const db::Row& row) {
    Json map = row.toJson();
    map["stats"] = decodedStats(row.text("stats"));
    return Event::fromJson(std::move(map));
}

} // namespace

std::vector<Show> MyDatabase::findShows(std::optional<std::int64_t> limit,
                                        std::optional<std::int64_t> offset) {
    auto& query = prepare("SELECT * FROM shows LIMIT ? OFFSET ?");
    query.bind(1, limit.value_or(defaultRowLimit));
    query.bind(2, offset.value_or(0));
    std::vector<Show> list;
    for (const auto& row : readRows(shows(), query)) {
        list.push_back(showOfRow(row, true));
    }
    return list;
}

std::optional<Show> MyDatabase::findShowById(const std::string& id) {
    auto& query = prepare("SELECT * FROM shows WHERE id = ?");
    query.bind(1, id);
    const auto rows = readRows(shows(), query);
    if (rows.empty()) {
        return std::nullopt;
    }
    return showOfRow(rows.front(), false);
}

void MyDatabase::insertOrUpdateAllShows(const std::vector<Show>& list) {
    std::vector<db::Row> rows;
    rows.reserve(list.size());
    for (const auto& show : list) {
        Json map = show.toJson();
        map["startAt"] = db::millisOrNull(show.startAt);
        map["endAt"] = db::millisOrNull(show.endAt);
        rows.push_back(db::Row::fromJson(shows().schema(), db::shapes::showRow(map)));
    }
    upsertAll(shows(), rows);
}

std::vector<Event> MyDatabase::findEvents(std::optional<std::int64_t> limit,
                                          std::optional<std::int64_t> offset) {
    auto& query = prepare("SELECT * FROM events LIMIT ? OFFSET ?");
    query.bind(1, limit.value_or(defaultRowLimit));
    query.bind(2, offset.value_or(0));
    std::vector<Event> list;
    for (const auto& row : readRows(events(), query)) {
        list.push_back(eventOfRow(row));
    }
    return list;
}

std::optional<Event> MyDatabase::findEventById(const std::string& id) {
    auto& query = prepare("SELECT * FROM events WHERE id = ?");
    query.bind(1, id);
    const auto rows = readRows(events(), query);
    if (rows.empty()) {
        return std::nullopt;
    }
    return eventOfRow(rows.front());
}

void MyDatabase::insertOrUpdateAllEvents(const std::vector<Event>& list) {
    std::vector<db::Row> rows;
    rows.reserve(list.size());
    for (const auto& event : list) {
        Json map = event.toJson();
        map["stats"] = event.stats ? Json(event.stats->toJson().dump()) : Json();
        rows.push_back(db::Row::fromJson(events().schema(), map));
    }
    upsertAll(events(), rows);
}

std::optional<Survey> MyDatabase::findSurveyById(const std::string& id) {
    auto map = findSurveyJsonById(id);
    if (!map) {
        return std::nullopt;
    }
    return Survey::fromJson(std::move(*map));
}

void MyDatabase::insertOrUpdateAllSurveys(const std::vector<Survey>& list) {
    // Every row is built before the first batch: an option that cannot be stored keeps its survey out too.
    std::vector<db::Row> surveyRows, optionRows;
    for (const auto& survey : list) {
        surveyRows.push_back(db::Row::fromJson(surveys().schema(), survey.toJson()));
        for (const auto& option : survey.surveyOptions) {
            Json map = option->toJson();
            map["surveyId"] = survey.id;
            const Json config = option->config ? option->config->toJson() : Json::object();
            for (const auto* key :
                 {"backgroundColor", "textColor", "borderColor", "fontSize", "fontWeight"}) {
                map[key] = config.value(key, Json());
            }
            optionRows.push_back(db::Row::fromJson(surveyOptions().schema(), map));
        }
    }
    upsertAll(surveys(), surveyRows);
    upsertAll(surveyOptions(), optionRows);
}

std::vector<AccessRight> MyDatabase::findAccessRights() {
    throw std::logic_error("Access rights are not kept in the local database");
}

} // namespace quorvel
