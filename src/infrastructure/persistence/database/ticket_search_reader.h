#pragma once

#include "core/domain/json/record_json.h"
#include "core/domain/model/ticket.h"

#include <QString>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace quorvel::db {

// The manual ticket search, run off the logic thread on a read-only connection of its own: a search that
// reads much of the venue (two letters, say) keeps the window responsive while it runs. The write-ahead log
// lets it read the last committed state while the logic thread's connection writes. Searches run one after
// the other, in the order asked.
class TicketSearchReader {
public:
    explicit TicketSearchReader(QString filePath);
    ~TicketSearchReader();
    TicketSearchReader(const TicketSearchReader&) = delete;
    TicketSearchReader& operator=(const TicketSearchReader&) = delete;

    // As MyDatabase::searchTickets.
    QCoro::Task<std::vector<Ticket>> searchTickets(Json criteria, std::string text);
    // As MyDatabase::findBarcodes with {"barcodeLike": text}.
    QCoro::Task<std::vector<Barcode>> findBarcodesLike(std::string text, std::int64_t limit);

private:
    SQLite::Database& connection();
    std::string indexPath() const;

    QString _filePath;
    QThreadPool _pool;
    // Opened and used on the pool's thread only.
    std::unique_ptr<SQLite::Database> _connection;
};

} // namespace quorvel::db
