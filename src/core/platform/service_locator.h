#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>

namespace quorvel {

class ServiceNotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Services, managers and repositories by type, and by type and instance name.
// A singleton is one object for the life of the locator; a factory builds a new object at each lookup,
// owned by the caller.
class ServiceLocator {
public:
    static ServiceLocator& instance();

    template <class T> void registerSingleton(std::shared_ptr<T> object, const std::string& name = {}) {
        _entries[key<T>(name)] = Entry{std::static_pointer_cast<void>(std::move(object)), {}};
    }

    template <class T>
    void registerFactory(std::function<std::shared_ptr<T>()> factory, const std::string& name = {}) {
        _entries[key<T>(name)] =
            Entry{nullptr, [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); }};
    }

    template <class T> std::shared_ptr<T> get(const std::string& name = {}) const {
        const auto it = _entries.find(key<T>(name));
        if (it == _entries.end())
            throw ServiceNotFoundError(notFoundMessage(typeName(typeid(T)), name));
        const Entry& entry = it->second;
        return std::static_pointer_cast<T>(entry.singleton ? entry.singleton : entry.factory());
    }

    template <class T> bool isRegistered(const std::string& name = {}) const {
        return _entries.contains(key<T>(name));
    }

    // What get() returns, or null where nothing is registered under that type and name.
    template <class T> std::shared_ptr<T> find(const std::string& name = {}) const {
        return isRegistered<T>(name) ? get<T>(name) : nullptr;
    }

    template <class T> void unregister(const std::string& name = {}) { _entries.erase(key<T>(name)); }

    void reset() { _entries.clear(); }

private:
    struct Entry {
        std::shared_ptr<void> singleton;
        std::function<std::shared_ptr<void>()> factory;
    };
    using Key = std::pair<std::type_index, std::string>;

    template <class T> static Key key(const std::string& name) { return {std::type_index(typeid(T)), name}; }
    static std::string typeName(const std::type_info& type);
    static std::string notFoundMessage(const std::string& type, const std::string& name);

    std::map<Key, Entry> _entries;
};

} // namespace quorvel
