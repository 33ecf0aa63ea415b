#pragma once

#include <QString>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace quorvel {

// An environment file that cannot be used; the message names the file.
class EnvironmentFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The environment file ".env.prod" shipped in the data folder: key=value lines separated by line feeds.
class EnvironmentFile {
public:
    static constexpr const char* kFileName = ".env.prod";

    // Throws EnvironmentFileError when the file is missing, unreadable or empty.
    static EnvironmentFile load(const QString& path);
    static EnvironmentFile parse(const std::string& text);

    // The value of the key; none when absent.
    std::optional<std::string> value(const std::string& key) const;

private:
    std::map<std::string, std::string> _values;
};

} // namespace quorvel
