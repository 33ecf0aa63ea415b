#pragma once

#include "infrastructure/persistence/database/schema_migration.h"
#include "infrastructure/persistence/database/tables.h"

#include <QFile>
#include <QString>

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

// Database files as earlier versions of the program left them, and ways to look into a file.
namespace quorvel::test {

// How the columns that now refuse NULL and have a default are declared in an older file.
enum class OldColumns {
    asToday,
    nullable, // nullable and without default, as earlier programs declared some of them
};

// A file of schema version `version`: the current tables with the upgrade steps undone, newest first.
inline void writeDatabaseFileOfVersion(const QString& path, int version,
                                       OldColumns oldColumns = OldColumns::asToday) {
    using Kind = db::SchemaMigration::Operation::Kind;
    std::map<std::string, std::set<std::string>> laterColumns;
    std::set<std::string> laterTables;
    for (const auto& step : db::SchemaMigration::steps()) {
        if (step.version <= version) {
            continue;
        }
        for (const auto& op : step.operations) {
            if (op.kind == Kind::addColumn) {
                laterColumns[op.table].insert(op.column);
            } else if (op.kind == Kind::create) {
                laterTables.insert(op.table);
            }
        }
    }
    SQLite::Database file(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const auto* table : db::tables::all()) {
        if (laterTables.contains(table->sqlName)) {
            continue;
        }
        std::vector<db::ColumnDef> columns;
        for (const auto& column : table->columns) {
            if (laterColumns[table->sqlName].contains(column.sqlName)) {
                continue;
            }
            columns.push_back(column);
            if (oldColumns == OldColumns::nullable && !column.isNullable && column.defaultValue) {
                columns.back().isNullable = true;
                columns.back().defaultValue.reset();
            }
        }
        file.exec(db::TableSchema(table->sqlName, table->rowClass, columns, table->primaryKey).createSql());
        if (table == &db::tables::barcodes()) {
            file.exec(db::tables::barcodesValueIndex);
        }
    }
    file.exec("PRAGMA user_version = " + std::to_string(version));
}

inline int userVersion(const QString& path) {
    SQLite::Database file(path.toStdString(), SQLite::OPEN_READONLY);
    return file.execAndGet("PRAGMA user_version").getInt();
}

// name -> (type, not null, default, position in the key) of a stored table
using ColumnFacts = std::map<std::string, std::tuple<std::string, int, std::string, int>>;

inline ColumnFacts columnFacts(SQLite::Database& file, const std::string& table) {
    ColumnFacts facts;
    SQLite::Statement info(file, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
    info.bind(1, table);
    while (info.executeStep()) {
        facts[info.getColumn(0).getString()] = {info.getColumn(1).getString(), info.getColumn(2).getInt(),
                                                info.getColumn(3).getString(), info.getColumn(4).getInt()};
    }
    return facts;
}

inline std::vector<std::string> columnNames(SQLite::Database& file, const std::string& table) {
    std::vector<std::string> names;
    SQLite::Statement info(file, "SELECT name FROM pragma_table_info(?)");
    info.bind(1, table);
    while (info.executeStep()) {
        names.push_back(info.getColumn(0).getString());
    }
    return names;
}

inline std::vector<std::string> tableNames(SQLite::Database& file) {
    std::vector<std::string> names;
    // The search index beside them is no table of the format.
    SQLite::Statement query(file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                  "'ticket\\_search\\_%' ESCAPE '\\' ORDER BY rowid");
    while (query.executeStep()) {
        names.push_back(query.getColumn(0).getString());
    }
    return names;
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace quorvel::test
