#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace quorvel {

// Read-only access to every table of the local database, for the developers' browser: names, columns and
// rows a page at a time. Nothing can be written through it. Failures throw.
class DatabaseBrowserInterface {
public:
    virtual ~DatabaseBrowserInterface() = default;

    // Every table of the file, by name.
    virtual QStringList tableNames() = 0;
    virtual QStringList columnNames(const QString& table) = 0;
    virtual std::int64_t rowCount(const QString& table) = 0;
    // Up to `limit` rows from `offset`, in storage order; each row holds one value per column.
    virtual std::vector<QVariantList> rows(const QString& table, std::int64_t offset, std::int64_t limit) = 0;
};

} // namespace quorvel
