#pragma once

#include "infrastructure/persistence/database/table_mapping.h"

// The twenty tables of the local database, as declared in a new file.
namespace quorvel::db::tables {

const TableSchema& shows();
const TableSchema& partners();
const TableSchema& tickets();
const TableSchema& barcodes();
const TableSchema& rights();
const TableSchema& accessRights();
const TableSchema& zoneRules();
const TableSchema& zoneEvents();
const TableSchema& devices();
const TableSchema& gates();
const TableSchema& barcodeAudits();
const TableSchema& changeEvents();
const TableSchema& prices();
const TableSchema& seats();
const TableSchema& events();
const TableSchema& users();
const TableSchema& zonePrices();
const TableSchema& surveys();
const TableSchema& surveyOptions();
const TableSchema& gatePrices();

// The only index a new file gets, as SQLite keeps its text.
inline constexpr const char* barcodesValueIndex = "CREATE INDEX barcodes_value_index ON Barcodes (value)";

// The twenty tables in the order a new file creates them (the index comes right after `barcodes`).
const std::vector<const TableSchema*>& all();
const TableSchema* byName(std::string_view sqlName);

} // namespace quorvel::db::tables
