#pragma once

#include "core/domain/json/record_json.h"
#include "core/domain/repository/repository_interface.h"
#include "core/platform/log.h"
#include "infrastructure/persistence/key_value/key_value_store.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::key_value {

// Base of the key-value repositories and cursor stores: one record (or one list of records) kept as JSON text
// under one key of the store. Operations the layer does not offer fail with NotImplementedError.
template <class T, class Interface = RepositoryInterface<T>> class AbstractRepository : public Interface {
public:
    AbstractRepository(std::shared_ptr<KeyValueStore> store, std::string key)
        : _store(std::move(store)), _key(std::move(key)) {}

    const std::string& key() const { return _key; }

    // Fails through its asynchronous result, not at the call.
    QCoro::Task<void> insertOrUpdateAll(std::vector<T> entities) override {
        (void)entities;
        throw NotImplementedError("insertOrUpdateAll");
        co_return;
    }

    // Removes the key, whatever record is given, and waits for the document write. Throws StoreWriteError
    // when that write fails: the key stays removed in memory, and the next write that succeeds removes it
    // from the disk too.
    QCoro::Task<void> remove(T entity) override {
        (void)entity;
        log::d("Key-value delete of " + _key);
        _store->remove(_key);
        const bool written = co_await _store->written();
        log::d("Key-value delete of " + _key + " persist ok=" + (written ? "true" : "false"));
        if (!written)
            throw StoreWriteError("The key-value document could not be written without " + _key);
    }

protected:
    // The stored JSON text, or none when the key is absent.
    std::optional<std::string> storedText() const {
        const auto value = _store->value(_key);
        if (!value)
            return std::nullopt;
        if (!value->is_string())
            throw JsonReadError("the key-value entry " + _key + " does not hold a text");
        return value->template get<std::string>();
    }

    // The stored record, read from a JSON object; none when absent.
    std::optional<T> storedRecord() const {
        const auto text = storedText();
        if (!text)
            return std::nullopt;
        return recordFromText(*text);
    }

    T recordFromText(const std::string& text) const {
        Json map = json::parse(text);
        if (!map.is_object())
            throw JsonReadError("the key-value entry " + _key + " does not hold an object");
        return T::fromJson(std::move(map));
    }

    // The stored records, read from a JSON array in its order; empty when absent.
    std::vector<T> storedRecords() const {
        std::vector<T> records;
        const auto text = storedText();
        if (!text)
            return records;
        Json list = json::parse(*text);
        if (!list.is_array())
            throw JsonReadError("the key-value entry " + _key + " does not hold a list");
        for (auto& element : list) {
            if (!element.is_object())
                throw JsonReadError("the key-value entry " + _key +
                                    " holds a list element that is not an object");
            records.push_back(T::fromJson(std::move(element)));
        }
        return records;
    }

    void storeRecord(const T& record) { _store->setValue(_key, record.toJson().dump()); }

    std::shared_ptr<KeyValueStore> _store;
    std::string _key;
};

// A repository of one record: findOne reads it whatever identifier is given; insert replaces it without
// waiting for the document write.
template <class T, class Interface>
class SingleRecordRepository : public key_value::AbstractRepository<T, Interface> {
public:
    using AbstractRepository<T, Interface>::AbstractRepository;

    QCoro::Task<std::optional<T>> findOne(std::string id) override {
        (void)id;
        co_return this->storedRecord();
    }

    QCoro::Task<T> insert(T entity) override {
        this->storeRecord(entity);
        co_return entity;
    }
};

// Keeps only the records at positions offset.. offset + limit, where a missing or non-positive bound cuts
// nothing.
template <class T> std::vector<T> applyOffsetAndLimit(std::vector<T> records, const FindArgs& args) {
    if (args.offset && *args.offset > 0)
        records.erase(records.begin(),
                      records.begin() + std::min<std::int64_t>(*args.offset, records.size()));
    if (args.limit && *args.limit > 0 && std::int64_t(records.size()) > *args.limit)
        records.resize(std::size_t(*args.limit));
    return records;
}

// The text form of a criteria value, as compared with the identifier texts of records.
inline std::string criteriaText(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

} // namespace quorvel::key_value
