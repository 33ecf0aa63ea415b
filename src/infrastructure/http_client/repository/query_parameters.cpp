/*
 * Prepares values for a request: criteria as query parameters, outside text as a path segment, an
 * entity's JSON as a body.
 */
#include "infrastructure/http_client/repository/query_parameters.h"

#include <QString>
#include <QUrl>

#include <stdexcept>

namespace quorvel::api {

namespace {

// Strings are taken as they are, since dump() would put them in quotes.
std::string textOf(const Json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return value.dump(); // numbers, booleans, null ("null"), objects
}

} // namespace

QueryParameters toQueryParameters(const Json& criteria) {
    QueryParameters parameters;
    if (!criteria.is_object()) {
        return parameters;
    }
    for (const auto& [name, value] : criteria.items()) {
        if (value.is_array()) {
            // {"id": [4, 7], "open": true} gives id=4, id=7, open=true; an empty list gives no
            // parameter.
            for (const auto& item : value) {
                parameters.emplace_back(name, textOf(item));
            }
        } else {
            parameters.emplace_back(name, textOf(value));
        }
    }
    return parameters;
}

std::string pathSegment(const std::string& text) {
    // Percent-encoding leaves dots unchanged, so these two cannot be made harmless by encoding.
    if (text == "." || text == "..") {
        throw std::invalid_argument("\"" + text + "\" cannot be sent as a path segment");
    }
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

Json postableBody(const Json& body) {
    Json kept = Json::object();
    for (const auto& [key, value] : body.items()) {
        // Only top-level entries are tested; 0, false and empty lists stay.
        if (key == "id" || value.is_null() || (value.is_string() && value.get<std::string>().empty())) {
            continue;
        }
        kept[key] = value;
    }
    return kept;
}

} // namespace quorvel::api
