/*
 * Offers typed reads and writes over a store it shares with other holders. No value is cached
 * here, so a getter asks the store again at each call and sees what others have set.
 */
#pragma once

#include "core/application/persistence/key_value_storage_interface.h"
#include "infrastructure/persistence/key_value/key_value_store.h"

#include <memory>

namespace quorvel {

// Typed texts, integers and booleans over the one key-value store of the process.
class KeyValueStorage final : public KeyValueStorageInterface {
public:
    explicit KeyValueStorage(std::shared_ptr<KeyValueStore> store) : _store(std::move(store)) {}

    bool containsKey(const std::string& key) const override;
    std::string getString(const std::string& key, const std::string& defaultValue) const override;
    std::int64_t getInt(const std::string& key, std::int64_t defaultValue) const override;
    bool getBool(const std::string& key, bool defaultValue) const override;

    void setString(const std::string& key, const std::string& value) override;
    void setInt(const std::string& key, std::int64_t value) override;
    void setBool(const std::string& key, bool value) override;
    void remove(const std::string& key) override;

    // The same shared store, for callers that need what this interface lacks, such as waiting for
    // the document write.
    const std::shared_ptr<KeyValueStore>& store() const { return _store; }

private:
    // Used without a null check, so the constructor must be given a store.
    std::shared_ptr<KeyValueStore> _store;
};

} // namespace quorvel
