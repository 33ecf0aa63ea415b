/*
 * Declares the twenty tables of the database as TableSchema values, from which table_mapping
 * derives its statements, checks and conversions. Each table function builds its schema on the
 * first call and returns the same object ever after, so a schema can be kept and compared by
 * address. A relation is given as the SQL name of another table, whose whole key must be id. all()
 * lists the schemas, a referenced table before those that point to it, and byName() searches that
 * list.
 */
#include "infrastructure/persistence/database/tables.h"

namespace quorvel::db::tables {

namespace {
constexpr auto text = ColumnKind::text;
constexpr auto integer = ColumnKind::integer;
constexpr auto boolean = ColumnKind::boolean;
constexpr auto dateTime = ColumnKind::dateTime;
constexpr auto textList = ColumnKind::textList;
// In SQL these become DEFAULT 0 and DEFAULT 1. defaultLiteral picks the form of a literal by the
// type held, so a default should hold the type that fits its column.
const std::optional<DefaultValue> defaultFalse = DefaultValue{false};
const std::optional<DefaultValue> defaultTrue = DefaultValue{true};
const std::optional<DefaultValue> defaultZero = DefaultValue{std::int64_t{0}};
// Becomes DEFAULT '': a column left out of an insert then reads back as an empty text, not as
// null.
const std::optional<DefaultValue> defaultEmpty = DefaultValue{std::string()};
} // namespace

// Columns read: SQL name, row field, kind, nullable, default, reference[, maximum length].

const TableSchema& shows() {
    // An insert needs the id, both times and the status; the other eight fields may be null and
    // are then left out of the write. event_id has no reference clause, so a show can be stored
    // before its row in events, or without one.
    static const TableSchema table(
        "shows", "Show",
        {
            {"id", "id", text, notNull, noDefault, noReference},
            {"start_at", "startAt", dateTime, notNull, noDefault, noReference},
            {"end_at", "endAt", dateTime, notNull, noDefault, noReference},
            {"status", "status", integer, notNull, noDefault, noReference},
            {"event_name", "eventName", text, nullable, noDefault, noReference},
            {"event_id", "eventId", text, nullable, noDefault, noReference},
            {"show_name", "showName", text, nullable, noDefault, noReference},
            {"venue_name", "venueName", text, nullable, noDefault, noReference},
            {"venue_town", "venueTown", text, nullable, noDefault, noReference},
            {"promoter_name", "promoterName", text, nullable, noDefault, noReference},
            {"activation_period_day", "activationPeriodDay", integer, nullable, noDefault, noReference},
            {"validity_period_day", "validityPeriodDay", integer, nullable, noDefault, noReference},
        },
        {"id"});
    return table;
}

const TableSchema& partners() {
    // The smallest case of what a declaration turns into: CREATE TABLE IF NOT EXISTS "partners"
    // ("id" TEXT NOT NULL, "name" TEXT NULL, PRIMARY KEY ("id")).
    static const TableSchema table("partners", "Partner",
                                   {
                                       {"id", "id", text, notNull, noDefault, noReference},
                                       {"name", "name", text, nullable, noDefault, noReference},
                                   },
                                   {"id"});
    return table;
}

const TableSchema& tickets() {
    // Row fields drop the _id of the reference columns: show_id is read as show, partner_id as
    // partner. sell_ticket_id and new_ticket_id point back into this table. Where SQLite enforces
    // foreign keys, the other ticket must exist by the end of the statement, so two tickets that
    // name each other have to go into one multi-row insert. A null isInsuranceRefund is left out
    // of an insert and comes back as false through the default.
    static const TableSchema table(
        "tickets", "Ticket",
        {
            {"id", "id", text, notNull, noDefault, noReference},
            {"show_id", "show", text, notNull, noDefault, "shows"},
            {"status", "status", integer, notNull, noDefault, noReference},
            {"purchased_at", "purchasedAt", dateTime, notNull, noDefault, noReference},
            {"max_validity_start_at", "maxValidityStartAt", dateTime, nullable, noDefault, noReference},
            {"validity_start_at", "validityStartAt", dateTime, nullable, noDefault, noReference},
            {"validity_end_at", "validityEndAt", dateTime, nullable, noDefault, noReference},
            {"sub_image", "subImage", text, nullable, noDefault, noReference},
            {"sub_number", "subNumber", text, nullable, noDefault, noReference},
            {"partner_id", "partner", text, nullable, noDefault, "partners"},
            {"is_insurance_refund", "isInsuranceRefund", boolean, nullable, defaultFalse, noReference},
            {"insurance_refund_at", "insuranceRefundAt", dateTime, nullable, noDefault, noReference},
            {"sell_ticket_id", "sellTicket", text, nullable, noDefault, "tickets"},
            {"new_ticket_id", "newTicket", text, nullable, noDefault, "tickets"},
        },
        {"id"});
    return table;
}

const TableSchema& barcodes() {
    // The two time columns are in camel case in SQL as well, so columnIndex finds createdAt here
    // but not created_at. Only id is the key, so a ticket can have several barcodes, and the table
    // itself does not keep their values distinct.
    static const TableSchema table("barcodes", "Barcode",
                                   {
                                       {"id", "id", text, notNull, noDefault, noReference},
                                       {"ticket_id", "ticket", text, notNull, noDefault, "tickets"},
                                       {"value", "value", text, nullable, noDefault, noReference},
                                       {"type", "type", integer, notNull, noDefault, noReference},
                                       {"createdAt", "createdAt", dateTime, notNull, noDefault, noReference},
                                       {"updatedAt", "updatedAt", dateTime, nullable, noDefault, noReference},
                                       {"status", "status", integer, notNull, noDefault, noReference},
                                   },
                                   {"id"});
    return table;
}

const TableSchema& rights() {
    // type is a text here, unlike the integer type of barcodes or events. active has no default,
    // so every insert must carry it; a null is refused by the integrity check before SQLite sees
    // it.
    static const TableSchema table("rights", "Right",
                                   {
                                       {"id", "id", text, notNull, noDefault, noReference},
                                       {"name", "name", text, nullable, noDefault, noReference},
                                       {"type", "type", text, notNull, noDefault, noReference},
                                       {"active", "active", boolean, notNull, noDefault, noReference},
                                       {"image", "image", text, nullable, noDefault, noReference},
                                   },
                                   {"id"});
    return table;
}

const TableSchema& accessRights() {
    // The SQL name differs from the function's: byName needs scan_access_rights. Both relations
    // are NOT NULL, so where foreign keys are enforced the right and the show must be stored
    // first. Nothing in the key stops several access rights for the same right and show.
    static const TableSchema table("scan_access_rights", "AccessRight",
                                   {
                                       {"id", "id", text, notNull, noDefault, noReference},
                                       {"right_id", "right", text, notNull, noDefault, "rights"},
                                       {"show_id", "show", text, notNull, noDefault, "shows"},
                                       {"pass_count", "passCount", integer, notNull, noDefault, noReference},
                                       {"status", "status", integer, notNull, noDefault, noReference},
                                       {"start_at", "startAt", dateTime, notNull, noDefault, noReference},
                                       {"end_at", "endAt", dateTime, notNull, noDefault, noReference},
                                   },
                                   {"id"});
    return table;
}

const TableSchema& zoneRules() {
    // The columns zone_event_id, event_id and show_id appear in the row under names ending in Iri,
    // so a field lookup needs showIri and a column lookup show_id. None of them has a reference
    // clause, so rules can be written in any order relative to shows and events. The two deltas
    // and the intervals are plain texts that pass through unparsed. The default of active serves
    // only inserts that omit the column: a Row with a null there still carries it and is refused.
    static const TableSchema table(
        "zone_rules", "ZoneRule",
        {
            {"id", "id", text, notNull, noDefault, noReference},
            {"zone_event_id", "zoneEventIri", text, notNull, noDefault, noReference},
            {"event_id", "eventIri", text, notNull, noDefault, noReference},
            {"show_id", "showIri", text, notNull, noDefault, noReference},
            {"type", "type", text, notNull, noDefault, noReference},
            {"allowed_passages", "allowedPassages", integer, notNull, noDefault, noReference},
            {"start_date", "startDate", dateTime, nullable, noDefault, noReference},
            {"end_date", "endDate", dateTime, nullable, noDefault, noReference},
            {"delta_start_at", "deltaStartAt", text, nullable, noDefault, noReference},
            {"delta_end_at", "deltaEndAt", text, nullable, noDefault, noReference},
            {"min_interval", "minInterval", text, nullable, noDefault, noReference},
            {"warning_passages", "warningPassages", integer, nullable, noDefault, noReference},
            {"warning_delay_interval", "warningDelayInterval", text, nullable, noDefault, noReference},
            {"active", "active", boolean, notNull, defaultTrue, noReference},
        },
        {"id"});
    return table;
}

const TableSchema& zoneEvents() {
    // zone_rules_iri is the one list column of all the tables. It is stored as JSON text, an empty
    // list as [], which satisfies NOT NULL. Since it is one text, SQLite cannot check that the
    // named rules exist, and a stored text that is no array of texts reads back as an empty list.
    // The integrity check skips lists, which leaves NOT NULL to SQLite.
    static const TableSchema table(
        "zone_events", "ZoneEventEntity",
        {
            {"id", "id", text, notNull, noDefault, noReference},
            {"zone", "zone", text, notNull, noDefault, noReference},
            {"event_iri", "eventIri", text, notNull, noDefault, noReference},
            {"zone_rules_iri", "zoneRulesIri", textList, notNull, noDefault, noReference},
            {"is_external_check", "isExternalCheck", boolean, nullable, defaultFalse, noReference},
        },
        {"id"});
    return table;
}

const TableSchema& devices() {
    // Only the id is required. barcode_audits refers to this table with a NOT NULL column, so
    // where foreign keys are enforced a device must be stored before its first audit, and cannot
    // be deleted while audits name it.
    static const TableSchema table(
        "devices", "Device",
        {
            {"id", "id", text, notNull, noDefault, noReference},
            {"type", "type", text, nullable, noDefault, noReference},
            {"serial_number", "serialNumber", text, nullable, noDefault, noReference},
        },
        {"id"});
    return table;
}

const TableSchema& gates() {
    // In SQL the table is scan_gate, the name that the reference in barcode_audits uses;
    // byName("gates") finds nothing. A gate inserted with a null active gets the default and reads
    // back as true, while an upsert of such a row leaves the stored flag as it was.
    static const TableSchema table("scan_gate", "Gate",
                                   {
                                       {"id", "id", text, notNull, noDefault, noReference},
                                       {"name", "name", text, nullable, noDefault, noReference},
                                       {"active", "active", boolean, nullable, defaultTrue, noReference},
                                   },
                                   {"id"});
    return table;
}

const TableSchema& barcodeAudits() {
    // The widest table, with 17 columns, and the only one whose key leaves out its id: seven
    // columns together identify an audit, and the table does not keep ids unique. composted_at is
    // part of the key and is stored in whole seconds, so audits at 10.2 s and 10.9 s that agree in
    // the other six columns are the same row. A plain insert of the second then fails, while an
    // upsert overwrites the first, its id included. Fields with a default that are null in the
    // row, such as nbPostHttp, take that default on insert.
    static const TableSchema table(
        "barcode_audits", "BarcodeAudit",
        {
            {"id", "id", text, notNull, noDefault, noReference},
            {"ticket_id", "ticket", text, notNull, defaultEmpty, "tickets"},
            {"zone_rule_id", "zoneRule", text, notNull, noDefault, noReference},
            {"barcode", "barcode", text, nullable, noDefault, noReference},
            {"type", "type", integer, notNull, noDefault, noReference},
            {"agent", "agent", text, nullable, noDefault, noReference},
            {"composted_at", "compostedAt", dateTime, notNull, noDefault, noReference},
            {"device_id", "device", text, notNull, noDefault, "devices"},
            {"status", "status", integer, notNull, noDefault, noReference},
            {"cancel_barcode_audit", "cancelBarcodeAudit", text, notNull, defaultEmpty, noReference},
            {"gate_id", "gate", text, nullable, noDefault, "scan_gate"},
            {"nb_post_http", "nbPostHttp", integer, nullable, defaultZero, noReference},
            {"last_code_http", "lastCodeHttp", integer, nullable, defaultZero, noReference},
            {"last_error_http", "lastErrorHttp", text, nullable, defaultEmpty, noReference},
            {"survey_option_id", "surveyOption", text, notNull, defaultEmpty, noReference},
            {"zone_id", "zone", text, nullable, defaultEmpty, noReference},
            {"source", "source", integer, nullable, noDefault, noReference},
        },
        {"ticket_id", "zone_rule_id", "barcode", "type", "composted_at", "device_id", "survey_option_id"});
    return table;
}

const TableSchema& changeEvents() {
    // The SQL name is ticket_change_events. Each change is a row of its own under its id, so one
    // ticket can have many; created_at keeps whole seconds and cannot order two changes within the
    // same second. old_value is a text whatever the type of the change.
    static const TableSchema table("ticket_change_events", "ChangeEvent",
                                   {
                                       {"id", "id", text, notNull, noDefault, noReference},
                                       {"ticket_id", "ticket", text, notNull, noDefault, "tickets"},
                                       {"type", "type", integer, notNull, noDefault, noReference},
                                       {"old_value", "oldValue", text, nullable, noDefault, noReference},
                                       {"created_at", "createdAt", dateTime, notNull, noDefault, noReference},
                                   },
                                   {"id"});
    return table;
}

const TableSchema& prices() {
    // The trailing 3 on currency_code is the only length limit in these tables: "EUR" passes,
    // while "EURO" fails the integrity check with a message. The limit is not part of the CREATE
    // statement, so SQLite does not enforce it on writes that go past verify. survey_id has no
    // reference clause, which lets prices stand before surveys in all().
    static const TableSchema table(
        "prices", "Price",
        {
            {"id", "id", text, notNull, noDefault, noReference},
            {"value_cents", "valueCents", integer, nullable, noDefault, noReference},
            {"name", "name", text, nullable, noDefault, noReference},
            {"currency_code", "currencyCode", text, nullable, noDefault, noReference, 3},
            {"is_proof_required", "isProofRequired", boolean, nullable, defaultFalse, noReference},
            {"proof_description", "proofDescription", text, nullable, noDefault, noReference},
            {"survey_id", "surveyId", text, nullable, noDefault, noReference},
            {"survey_mode", "surveyMode", text, nullable, noDefault, noReference},
        },
        {"id"});
    return table;
}

const TableSchema& seats() {
    // A seat needs both its ticket and its price, so where foreign keys are enforced those two
    // rows must be written first. The key is id alone, so the table allows several seats for one
    // ticket. number is a text and can hold values such as 12A.
    static const TableSchema table("seats", "Seat",
                                   {
                                       {"id", "id", text, notNull, noDefault, noReference},
                                       {"ticket_id", "ticket", text, notNull, noDefault, "tickets"},
                                       {"number", "number", text, nullable, noDefault, noReference},
                                       {"row", "row", text, nullable, noDefault, noReference},
                                       {"block", "block", text, nullable, noDefault, noReference},
                                       {"door", "door", text, nullable, noDefault, noReference},
                                       {"price_id", "price", text, notNull, noDefault, "prices"},
                                   },
                                   {"id"});
    return table;
}

const TableSchema& events() {
    // stats is a plain text column: its content is neither parsed nor checked here. Other tables
    // hold event ids without a reference clause, so deleting an event is not held back by, and
    // does not touch, the rows that name it.
    static const TableSchema table("events", "Event",
                                   {
                                       {"id", "id", text, notNull, noDefault, noReference},
                                       {"name", "name", text, nullable, noDefault, noReference},
                                       {"image", "image", text, nullable, noDefault, noReference},
                                       {"stats", "stats", text, nullable, noDefault, noReference},
                                       {"type", "type", integer, nullable, noDefault, noReference},
                                   },
                                   {"id"});
    return table;
}

const TableSchema& users() {
    // The key spans three columns, so the same user id can occur once for each combination of type
    // and ticket. An upsert therefore matches on all three: the same id with another ticket adds a
    // row and leaves the first one unchanged. Because id alone is not unique, no column can be
    // declared as a reference to this table.
    static const TableSchema table("users", "User",
                                   {
                                       {"id", "id", text, notNull, noDefault, noReference},
                                       {"type", "type", integer, notNull, noDefault, noReference},
                                       {"ticket_id", "ticket", text, notNull, noDefault, "tickets"},
                                       {"firstname", "firstname", text, nullable, noDefault, noReference},
                                       {"lastname", "lastname", text, nullable, noDefault, noReference},
                                       {"email", "email", text, nullable, noDefault, noReference},
                                   },
                                   {"id", "type", "ticket_id"});
    return table;
}

const TableSchema& zonePrices() {
    // There is no id column, and the price is the whole key: each price has one type, and an
    // upsert with another type replaces it. Without an id this table cannot be the target of a
    // reference, which is fixed to a column of that name.
    static const TableSchema table("scan_zone_price", "ZonePrice",
                                   {
                                       {"price", "price", text, notNull, noDefault, noReference},
                                       {"type", "type", integer, notNull, noDefault, noReference},
                                   },
                                   {"price"});
    return table;
}

const TableSchema& surveys() {
    // multi_select is NOT NULL without a default, so the JSON of a survey must have multiSelect;
    // when it is missing or null, Row::fromJson throws instead of assuming false.
    static const TableSchema table(
        "surveys", "Survey",
        {
            {"id", "id", text, notNull, noDefault, noReference},
            {"name", "name", text, nullable, noDefault, noReference},
            {"title", "title", text, nullable, noDefault, noReference},
            {"multi_select", "multiSelect", boolean, notNull, noDefault, noReference},
        },
        {"id"});
    return table;
}

const TableSchema& surveyOptions() {
    // survey_id keeps its suffix in the row as surveyId, unlike show_id or ticket_id, whose fields
    // are show and ticket. The colours, the font weight and the value are free texts.
    // display_order may be null and is not unique, so it alone does not fix the order of a
    // survey's options.
    static const TableSchema table(
        "survey_options", "SurveyOption",
        {
            {"id", "id", text, notNull, noDefault, noReference},
            {"survey_id", "surveyId", text, notNull, noDefault, "surveys"},
            {"type", "type", text, nullable, noDefault, noReference},
            {"value", "value", text, nullable, noDefault, noReference},
            {"display_order", "displayOrder", integer, nullable, noDefault, noReference},
            {"background_color", "backgroundColor", text, nullable, noDefault, noReference},
            {"text_color", "textColor", text, nullable, noDefault, noReference},
            {"border_color", "borderColor", text, nullable, noDefault, noReference},
            {"font_size", "fontSize", integer, nullable, noDefault, noReference},
            {"font_weight", "fontWeight", text, nullable, noDefault, noReference},
        },
        {"id"});
    return table;
}

const TableSchema& gatePrices() {
    // A gate and a price form the key, so each pair occurs once and has one type; an upsert with
    // another type replaces it. Only price has a reference clause, so the price must exist first
    // where foreign keys are enforced, while the gate is not checked.
    static const TableSchema table("scan_gate_price", "GatePrice",
                                   {
                                       {"gate", "gate", text, notNull, noDefault, noReference},
                                       {"price", "price", text, notNull, noDefault, "prices"},
                                       {"type", "type", integer, notNull, noDefault, noReference},
                                   },
                                   {"gate", "price"});
    return table;
}

const std::vector<const TableSchema*>& all() {
    // The order matters: shows and partners precede tickets, tickets precede barcodes, seats and
    // users, and surveys precede surveyOptions. Rows written table by table in this order find
    // their referenced rows in place, and deletions need the reverse. The one reference that order
    // cannot settle is tickets to itself. A new table must be added here after those it refers to,
    // or byName will not find it.
    static const std::vector<const TableSchema*> list = {
        &shows(),         &partners(),     &tickets(),    &barcodes(),      &rights(),
        &accessRights(),  &zoneRules(),    &zoneEvents(), &devices(),       &gates(),
        &barcodeAudits(), &changeEvents(), &prices(),     &seats(),         &events(),
        &users(),         &zonePrices(),   &surveys(),    &surveyOptions(), &gatePrices(),
    };
    return list;
}

const TableSchema* byName(std::string_view sqlName) {
    // Compares the SQL name exactly, case included, so "scan_gate" is found but "Gate" is not. The
    // first call builds all the schemas through all(). The pointer leads to a static schema, which
    // the caller must not delete.
    for (const auto* table : all()) {
        if (table->sqlName == sqlName) {
            return table;
        }
    }
    // An unknown name is no error here, so callers must test for null before using the result.
    return nullptr;
}

} // namespace quorvel::db::tables
