// Shows, events, surveys and access rights: rows reshaped into the maps that the records read, and back.
#include "infrastructure/persistence/database/my_database.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "infrastructure/persistence/database/record_json_shapes.h"
#include "infrastructure/persistence/database/record_rows.h"

#include <SQLiteCpp/Statement.h>

namespace quorvel {

namespace {

// The show's event, venue and promoter are rebuilt from the names the row keeps; a show without event gets
// the empty text as its event id, so that it still reads as a show.
Show showOfRow(const db::Row& row, bool withVenueTown) {
    Json map = db::shapes::showRecordForTicket(row, db::Instants::carried);
    // findShows passes true and findShowById false, so only the list fills in the venue's town
    // here.
    if (withVenueTown) {
        map["venue"]["town"] = map["venueTown"];
    }
    Show show = Show::fromJson(std::move(map));
    // This has to follow fromJson: it fills the instants into the finished show straight from the
    // row.
    db::carryInstants(show, row, db::shapes::showInstants);
    return show;
}

// Statistics that cannot be decoded are no reason to lose the event.
Json decodedStats(const std::optional<std::string>& stored) {
    // NULL and the empty text both count as no statistics and never reach the parser.
    if (!stored || stored->empty()) {
        return nullptr;
    }
    try {
        return json::parse(*stored);
    } catch (const JsonReadError&) {
        return nullptr;
    }
}

// The stats column holds JSON text, so its decoded value replaces the text in the map before
// Event::fromJson reads it; insertOrUpdateAllEvents does the reverse.
Event eventOfRow(const db::Row& row) {
    Json map = row.toJson();
    map["stats"] = decodedStats(row.text("stats"));
    return Event::fromJson(std::move(map));
}

} // namespace

// Without ORDER BY the pages follow storage order. With no limit and an offset of 200 it binds 100
// and 200, so it gives at most rows 201 to 300; a limit of -1 gives every row after the offset.
std::vector<db::Row> MyDatabase::readPage(const db::TableMapping& table, std::optional<std::int64_t> limit,
                                          std::optional<std::int64_t> offset) {
    // SQLite reads a negative limit as none.
    auto& query = prepare("SELECT * FROM " + db::quoteName(table.sqlName()) + " LIMIT ? OFFSET ?");
    query.bind(1, limit.value_or(defaultRowLimit));
    query.bind(2, offset.value_or(0));
    return readRows(table, query);
}

// The condition becomes part of the SQL text, so callers pass a fixed text with one question mark,
// such as id = ?, and bind what varies. A value written into the condition would be read as SQL
// and add another statement to prepare's cache for each new text.
std::vector<db::Row> MyDatabase::readWhere(const db::TableMapping& table, std::string_view condition,
                                           const std::string& value) {
    auto& query =
        prepare("SELECT * FROM " + db::quoteName(table.sqlName()) + " WHERE " + std::string(condition));
    query.bind(1, value);
    return readRows(table, query);
}

std::vector<Show> MyDatabase::findShows(std::optional<std::int64_t> limit,
                                        std::optional<std::int64_t> offset) {
    std::vector<Show> list;
    for (const auto& row : readPage(shows(), limit, offset)) {
        list.push_back(showOfRow(row, true));
    }
    return list;
}

std::optional<Show> MyDatabase::findShowById(const std::string& id) {
    const auto rows = readWhere(shows(), "id = ?", id);
    return rows.empty() ? std::nullopt : std::optional(showOfRow(rows.front(), false));
}

// Every show becomes a row before write begins its transaction, so one that fails to convert
// leaves the table as it was. For an empty list write returns without opening the database.
void MyDatabase::insertOrUpdateAllShows(const std::vector<Show>& list) {
    db::RowBatch rows(shows());
    rows.reserve(list.size());
    for (const auto& show : list) {
        db::shapes::appendShowRow(rows, show);
    }
    write({rows}, true);
}

std::vector<Event> MyDatabase::findEvents(std::optional<std::int64_t> limit,
                                          std::optional<std::int64_t> offset) {
    std::vector<Event> list;
    for (const auto& row : readPage(events(), limit, offset)) {
        list.push_back(eventOfRow(row));
    }
    return list;
}

std::optional<Event> MyDatabase::findEventById(const std::string& id) {
    const auto rows = readWhere(events(), "id = ?", id);
    return rows.empty() ? std::nullopt : std::optional(eventOfRow(rows.front()));
}

void MyDatabase::insertOrUpdateAllEvents(const std::vector<Event>& list) {
    upsertAll(events(), db::rowsOf(events().schema(), list, [](const Event& event) {
                  Json map = event.toJson();
                  // The statistics are stored as the text of their JSON, which decodedStats parses
                  // back; an event without them puts null in the map.
                  map["stats"] = event.stats ? Json(event.stats->toJson().dump()) : Json();
                  return map;
              }));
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
            if (!option) {
                continue;
            }
            Json map = option->toJson();
            // The link is taken from the enclosing survey and replaces whatever the option's own
            // map holds under this key.
            map["surveyId"] = survey.id;
            // The nested config is spread over five keys of the option's own row. A key the config
            // lacks becomes null, and an option without config gets null in all five by way of the
            // empty object.
            const Json config = option->config ? option->config->toJson() : Json::object();
            for (const auto* key :
                 {"backgroundColor", "textColor", "borderColor", "fontSize", "fontWeight"}) {
                map[key] = config.value(key, Json());
            }
            optionRows.push_back(db::Row::fromJson(surveyOptions().schema(), map));
        }
    }
    // Surveys go before the options that point to them. Each upsertAll is a transaction of its own
    // unless the caller already has one open.
    upsertAll(surveys(), surveyRows);
    upsertAll(surveyOptions(), optionRows);
}

std::vector<AccessRight> MyDatabase::findAccessRights() {
    throw std::logic_error("Access rights are not kept in the local database");
}

} // namespace quorvel
