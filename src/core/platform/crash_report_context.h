#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

namespace quorvel {

// What crash reports would carry about the running device: tags, named contexts and the user. No
// crash-reporting library is built in, so the start-up records them here and nothing is sent; the values
// stay readable (and testable) for the life of the process.
class CrashReportContext {
public:
    using Json = nlohmann::ordered_json;

    static CrashReportContext& instance();

    void setTag(const std::string& key, const std::string& value) { _tags[key] = value; }
    void setContext(const std::string& name, Json value) { _contexts[name] = std::move(value); }
    void setUser(Json user) { _user = std::move(user); }

    std::optional<std::string> tag(const std::string& key) const;
    std::optional<Json> context(const std::string& name) const;
    const std::optional<Json>& user() const { return _user; }

    void clear();

private:
    std::map<std::string, std::string> _tags;
    std::map<std::string, Json> _contexts;
    std::optional<Json> _user;
};

} // namespace quorvel
