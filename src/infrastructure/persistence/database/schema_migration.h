#pragma once

#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace quorvel::db {

// Brings a database file to the current schema. Runs inside the caller's transaction.
class SchemaMigration {
public:
    static constexpr int currentVersion = 17;

    struct Operation {
        enum class Kind { recreate, create, addColumn };
        Kind kind;
        std::string table;
        std::string column; // for addColumn
    };
    struct Step {
        int version; // the version the step leads to
        std::vector<Operation> operations;
    };

    // Every upgrade step, in order.
    static const std::vector<Step>& steps();

    // A new file: every table in its current form and the barcode value index.
    static void create(SQLite::Database& db);
    // From a stored version other than the current one; a later version gets no step.
    static void upgrade(SQLite::Database& db, int fromVersion);
    // The indexes of the scan path that the original format lacks; harmless on every opening.
    static void ensureLookupIndexes(SQLite::Database& db);
    static const std::vector<std::string>& lookupIndexStatements();
};

} // namespace quorvel::db
