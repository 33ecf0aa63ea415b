#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quorvel {

// A typed read of a key that holds a value of another type.
class KeyValueTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Typed access to the key-value store. Reads are answered from memory; a write is visible to the next
// read at once, while the document itself is rewritten later (writes do not wait for it).
class KeyValueStorageInterface {
public:
    virtual ~KeyValueStorageInterface() = default;

    virtual bool containsKey(const std::string& key) const = 0;
    // The stored value, or `defaultValue` when the key is absent; KeyValueTypeError when it holds another
    // type.
    virtual std::string getString(const std::string& key, const std::string& defaultValue) const = 0;
    virtual std::int64_t getInt(const std::string& key, std::int64_t defaultValue) const = 0;
    virtual bool getBool(const std::string& key, bool defaultValue) const = 0;

    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual void setInt(const std::string& key, std::int64_t value) = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    // Removes the key ("delete" of the store).
    virtual void remove(const std::string& key) = 0;
};

} // namespace quorvel
