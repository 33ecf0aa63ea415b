#pragma once

#include "core/domain/json/record_json.h"

#include <QCoroTask>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {

// An operation that a repository layer does not offer.
class NotImplementedError : public std::logic_error {
public:
    explicit NotImplementedError(const std::string& operation)
        : std::logic_error("Not implemented: " + operation) {}
};

// A change a layer could not write to its storage, told to the caller that waits for it.
class StoreWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The named arguments of `find`; each layer passes on only those its query uses.
struct FindArgs {
    // A limit that reads every row, for the callers that need all of them.
    static constexpr std::int64_t everyRow = -1;

    std::optional<Json> criteria;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
};

// The operations every repository layer (server, database, key-value) answers for one kind of entity.
// Callers hold the interface only, so the same code works against any layer. An operation a layer does not
// offer throws NotImplementedError at the call, before anything happens; a layer overrides it to fail later.
template <class T> class RepositoryInterface {
public:
    virtual ~RepositoryInterface() = default;

    virtual QCoro::Task<std::vector<T>> find(FindArgs args = {}) {
        (void)args;
        throw NotImplementedError("find");
    }
    virtual QCoro::Task<std::optional<T>> findOne(std::string id) {
        (void)id;
        throw NotImplementedError("findOne");
    }
    virtual QCoro::Task<T> insert(T entity) {
        (void)entity;
        throw NotImplementedError("insert");
    }
    // Sends a stamp to the server's raw endpoint.
    virtual QCoro::Task<T> insertRaw(T entity) {
        (void)entity;
        throw NotImplementedError("insertRaw");
    }
    virtual QCoro::Task<void> insertOrUpdateAll(std::vector<T> entities) {
        (void)entities;
        throw NotImplementedError("insertOrUpdateAll");
    }
    // "delete" of the repository contract.
    virtual QCoro::Task<void> remove(T entity) {
        (void)entity;
        throw NotImplementedError("delete");
    }
    virtual QCoro::Task<void> deleteAll() { throw NotImplementedError("deleteAll"); }
    virtual QCoro::Task<std::int64_t> totalItems(std::optional<Json> criteria = std::nullopt) {
        (void)criteria;
        throw NotImplementedError("totalItems");
    }
    // Returns once every write committed through this repository would survive a power cut. Most layers'
    // writes reach the disk as they commit: nothing to wait for.
    virtual QCoro::Task<void> makeWritesDurable() { co_return; }
};

} // namespace quorvel
