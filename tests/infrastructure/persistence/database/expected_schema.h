/*
 * Lists the tables a new database should hold as plain data, and rebuilds from one entry the
 * CREATE TABLE statement that should stand for it. A caller takes the list from expectedTables and
 * passes its entries to createText, which joins the parts in a fixed order: the columns, each with
 * type, nullability, default and constraint, then the primary key. Since the result is one exact
 * string, the order of columns and keys, the quoting and the spaces all count. Nothing here opens
 * a database or changes after the first call, so tests can share the list freely.
 */
#pragma once

#include <string>
#include <vector>

// The tables of a new database file, written out independently of the mappings so the two can be compared.
namespace quorvel::test::schema {

// One column as it should be declared. The fields are filled by position in the table list, so a
// new or moved field shifts the meaning of every entry there. Default and constraint are pasted
// into the statement as they stand, so each must already be valid SQL.
struct Column {
    std::string name;
    std::string type;
    // False is not left out of the statement: it is written as an explicit NULL, which SQLite
    // accepts and which puts no limit on the column.
    bool notNull;
    // A text default carries its own SQL quotes. "''" therefore means that the column defaults to
    // the empty text and gives DEFAULT '', whereas "" means that there is no DEFAULT clause at
    // all.
    std::string defaultValue; // as SQLite reports it; empty when none
    // Either a REFERENCES or a CHECK clause here. Flags are INTEGER columns checked to be 0 or 1;
    // where such a column is nullable, NULL still passes, because SQLite rejects a row only when
    // the check is false.
    std::string constraint;   // empty when none
};

// One table, with its key kept apart from the columns because it is written as a clause of the
// table, even when it is a single column.
struct Table {
    std::string name;
    std::vector<Column> columns;
    // Column names in key order, at least one, since an empty list would give PRIMARY KEY (),
    // which SQLite cannot parse. The key need not hold the id: that of barcode_audits is seven
    // other columns, so two stamps with different ids but equal values in those seven are the same
    // row. Its barcode may be NULL, and SQLite counts NULLs in such a key as distinct, so rows
    // without a barcode do not collide.
    std::vector<std::string> key;
};

// A change to the real tables has to be made here by hand as well. Each table that others refer to
// stands before them; tickets also refers to itself, for the sold and the new ticket.
inline const std::vector<Table>& expectedTables() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // and those to its entries stay valid.
    static const std::vector<Table> tables = {
        {"shows",
         {{"id", "TEXT", true, "", ""},
          {"start_at", "INTEGER", true, "", ""},
          {"end_at", "INTEGER", true, "", ""},
          {"status", "INTEGER", true, "", ""},
          {"event_name", "TEXT", false, "", ""},
          {"event_id", "TEXT", false, "", ""},
          {"show_name", "TEXT", false, "", ""},
          {"venue_name", "TEXT", false, "", ""},
          {"venue_town", "TEXT", false, "", ""},
          {"promoter_name", "TEXT", false, "", ""},
          {"activation_period_day", "INTEGER", false, "", ""},
          {"validity_period_day", "INTEGER", false, "", ""}},
         {"id"}},
        {"partners", {{"id", "TEXT", true, "", ""}, {"name", "TEXT", false, "", ""}}, {"id"}},
        {"tickets",
         {{"id", "TEXT", true, "", ""},
          {"show_id", "TEXT", true, "", "REFERENCES shows (id)"},
          {"status", "INTEGER", true, "", ""},
          {"purchased_at", "INTEGER", true, "", ""},
          {"max_validity_start_at", "INTEGER", false, "", ""},
          {"validity_start_at", "INTEGER", false, "", ""},
          {"validity_end_at", "INTEGER", false, "", ""},
          {"sub_image", "TEXT", false, "", ""},
          {"sub_number", "TEXT", false, "", ""},
          {"partner_id", "TEXT", false, "", "REFERENCES partners (id)"},
          {"is_insurance_refund", "INTEGER", false, "0", "CHECK (\"is_insurance_refund\" IN (0, 1))"},
          {"insurance_refund_at", "INTEGER", false, "", ""},
          {"sell_ticket_id", "TEXT", false, "", "REFERENCES tickets (id)"},
          {"new_ticket_id", "TEXT", false, "", "REFERENCES tickets (id)"}},
         {"id"}},
        {"barcodes",
         {{"id", "TEXT", true, "", ""},
          {"ticket_id", "TEXT", true, "", "REFERENCES tickets (id)"},
          {"value", "TEXT", false, "", ""},
          {"type", "INTEGER", true, "", ""},
          {"createdAt", "INTEGER", true, "", ""},
          {"updatedAt", "INTEGER", false, "", ""},
          {"status", "INTEGER", true, "", ""}},
         {"id"}},
        {"rights",
         {{"id", "TEXT", true, "", ""},
          {"name", "TEXT", false, "", ""},
          {"type", "TEXT", true, "", ""},
          {"active", "INTEGER", true, "", "CHECK (\"active\" IN (0, 1))"},
          {"image", "TEXT", false, "", ""}},
         {"id"}},
        {"scan_access_rights",
         {{"id", "TEXT", true, "", ""},
          {"right_id", "TEXT", true, "", "REFERENCES rights (id)"},
          {"show_id", "TEXT", true, "", "REFERENCES shows (id)"},
          {"pass_count", "INTEGER", true, "", ""},
          {"status", "INTEGER", true, "", ""},
          {"start_at", "INTEGER", true, "", ""},
          {"end_at", "INTEGER", true, "", ""}},
         {"id"}},
        {"zone_rules",
         {{"id", "TEXT", true, "", ""},
          {"zone_event_id", "TEXT", true, "", ""},
          {"event_id", "TEXT", true, "", ""},
          {"show_id", "TEXT", true, "", ""},
          {"type", "TEXT", true, "", ""},
          {"allowed_passages", "INTEGER", true, "", ""},
          {"start_date", "INTEGER", false, "", ""},
          {"end_date", "INTEGER", false, "", ""},
          {"delta_start_at", "TEXT", false, "", ""},
          {"delta_end_at", "TEXT", false, "", ""},
          {"min_interval", "TEXT", false, "", ""},
          {"warning_passages", "INTEGER", false, "", ""},
          {"warning_delay_interval", "TEXT", false, "", ""},
          {"active", "INTEGER", true, "1", "CHECK (\"active\" IN (0, 1))"}},
         {"id"}},
        {"zone_events",
         {{"id", "TEXT", true, "", ""},
          {"zone", "TEXT", true, "", ""},
          {"event_iri", "TEXT", true, "", ""},
          {"zone_rules_iri", "TEXT", true, "", ""},
          {"is_external_check", "INTEGER", false, "0", "CHECK (\"is_external_check\" IN (0, 1))"}},
         {"id"}},
        {"devices",
         {{"id", "TEXT", true, "", ""},
          {"type", "TEXT", false, "", ""},
          {"serial_number", "TEXT", false, "", ""}},
         {"id"}},
        {"scan_gate",
         {{"id", "TEXT", true, "", ""},
          {"name", "TEXT", false, "", ""},
          {"active", "INTEGER", false, "1", "CHECK (\"active\" IN (0, 1))"}},
         {"id"}},
        {"barcode_audits",
         {{"id", "TEXT", true, "", ""},
          {"ticket_id", "TEXT", true, "''", "REFERENCES tickets (id)"},
          {"zone_rule_id", "TEXT", true, "", ""},
          {"barcode", "TEXT", false, "", ""},
          {"type", "INTEGER", true, "", ""},
          {"agent", "TEXT", false, "", ""},
          {"composted_at", "INTEGER", true, "", ""},
          {"device_id", "TEXT", true, "", "REFERENCES devices (id)"},
          {"status", "INTEGER", true, "", ""},
          {"cancel_barcode_audit", "TEXT", true, "''", ""},
          {"gate_id", "TEXT", false, "", "REFERENCES scan_gate (id)"},
          {"nb_post_http", "INTEGER", false, "0", ""},
          {"last_code_http", "INTEGER", false, "0", ""},
          {"last_error_http", "TEXT", false, "''", ""},
          {"survey_option_id", "TEXT", true, "''", ""},
          {"zone_id", "TEXT", false, "''", ""},
          {"source", "INTEGER", false, "", ""}},
         {"ticket_id", "zone_rule_id", "barcode", "type", "composted_at", "device_id", "survey_option_id"}},
        {"ticket_change_events",
         {{"id", "TEXT", true, "", ""},
          {"ticket_id", "TEXT", true, "", "REFERENCES tickets (id)"},
          {"type", "INTEGER", true, "", ""},
          {"old_value", "TEXT", false, "", ""},
          {"created_at", "INTEGER", true, "", ""}},
         {"id"}},
        {"prices",
         {{"id", "TEXT", true, "", ""},
          {"value_cents", "INTEGER", false, "", ""},
          {"name", "TEXT", false, "", ""},
          {"currency_code", "TEXT", false, "", ""},
          {"is_proof_required", "INTEGER", false, "0", "CHECK (\"is_proof_required\" IN (0, 1))"},
          {"proof_description", "TEXT", false, "", ""},
          {"survey_id", "TEXT", false, "", ""},
          {"survey_mode", "TEXT", false, "", ""}},
         {"id"}},
        {"seats",
         {{"id", "TEXT", true, "", ""},
          {"ticket_id", "TEXT", true, "", "REFERENCES tickets (id)"},
          {"number", "TEXT", false, "", ""},
          {"row", "TEXT", false, "", ""},
          {"block", "TEXT", false, "", ""},
          {"door", "TEXT", false, "", ""},
          {"price_id", "TEXT", true, "", "REFERENCES prices (id)"}},
         {"id"}},
        {"events",
         {{"id", "TEXT", true, "", ""},
          {"name", "TEXT", false, "", ""},
          {"image", "TEXT", false, "", ""},
          {"stats", "TEXT", false, "", ""},
          {"type", "INTEGER", false, "", ""}},
         {"id"}},
        {"users",
         {{"id", "TEXT", true, "", ""},
          {"type", "INTEGER", true, "", ""},
          {"ticket_id", "TEXT", true, "", "REFERENCES tickets (id)"},
          {"firstname", "TEXT", false, "", ""},
          {"lastname", "TEXT", false, "", ""},
          {"email", "TEXT", false, "", ""}},
         {"id", "type", "ticket_id"}},
        {"scan_zone_price", {{"price", "TEXT", true, "", ""}, {"type", "INTEGER", true, "", ""}}, {"price"}},
        {"surveys",
         {{"id", "TEXT", true, "", ""},
          {"name", "TEXT", false, "", ""},
          {"title", "TEXT", false, "", ""},
          {"multi_select", "INTEGER", true, "", "CHECK (\"multi_select\" IN (0, 1))"}},
         {"id"}},
        {"survey_options",
         {{"id", "TEXT", true, "", ""},
          {"survey_id", "TEXT", true, "", "REFERENCES surveys (id)"},
          {"type", "TEXT", false, "", ""},
          {"value", "TEXT", false, "", ""},
          {"display_order", "INTEGER", false, "", ""},
          {"background_color", "TEXT", false, "", ""},
          {"text_color", "TEXT", false, "", ""},
          {"border_color", "TEXT", false, "", ""},
          {"font_size", "INTEGER", false, "", ""},
          {"font_weight", "TEXT", false, "", ""}},
         {"id"}},
        {"scan_gate_price",
         {{"gate", "TEXT", true, "", ""},
          {"price", "TEXT", true, "", "REFERENCES prices (id)"},
          {"type", "INTEGER", true, "", ""}},
         {"gate", "price"}},
    };
    return tables;
}

// The CREATE text SQLite keeps for a table of a new file.
inline std::string createText(const Table& table) {
    // For partners the result is CREATE TABLE "partners" ("id" TEXT NOT NULL, "name" TEXT NULL,
    // PRIMARY KEY ("id")). SQLite keeps the text after the table's name as it was given, so a
    // space more or less is a difference.
    std::string sql = "CREATE TABLE \"" + table.name + "\" (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const auto& c = table.columns[i];
        // The inner parentheses make the right side a std::string first; without them two plain
        // character pointers would be added, which does not compile. The comma goes before each
        // column but the first.
        sql += (i ? ", " : "") + ("\"" + c.name + "\" " + c.type + (c.notNull ? " NOT NULL" : " NULL"));
        // The default comes before the constraint, as in "active" INTEGER NOT NULL DEFAULT 1 CHECK
        // ("active" IN (0, 1)).
        if (!c.defaultValue.empty()) {
            sql += " DEFAULT " + c.defaultValue;
        }
        if (!c.constraint.empty()) {
            sql += " " + c.constraint;
        }
    }
    // The comma can be written without a test because each table listed has at least one column
    // before it.
    sql += ", PRIMARY KEY (";
    for (std::size_t i = 0; i < table.key.size(); ++i) {
        // The separator brings the opening quote with it: the key of scan_gate_price becomes
        // "gate", "price".
        sql += (i ? ", \"" : "\"") + table.key[i] + "\"";
    }
    // The first parenthesis closes the key, the second the table.
    return sql + "))";
}

} // namespace quorvel::test::schema
