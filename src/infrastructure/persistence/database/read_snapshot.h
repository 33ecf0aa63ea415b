#pragma once

namespace quorvel {

class MyDatabase;

namespace db {

// Holds one read transaction over several statements, unless one is already open: a ticket is read from one
// snapshot, and the file's locks are taken once instead of once per statement.
class ReadSnapshot {
public:
    explicit ReadSnapshot(MyDatabase& database);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    MyDatabase& _database;
    bool _owned;
};

} // namespace db
} // namespace quorvel
