#pragma once

#include "core/application/http_client/http_answer.h"
#include "core/domain/json/record_json.h"

namespace quorvel::api {

// Named criteria as query parameters, in order: a list gives one parameter per item under the same name,
// any other value its text form (integers in decimal, booleans "true"/"false", none as "null").
QueryParameters toQueryParameters(const Json& criteria);

// Text from outside as one percent-encoded path segment: "/", "?", "#" and "%" included. "." and "..",
// which the network layer would resolve into a move along the path, are refused (std::invalid_argument).
std::string pathSegment(const std::string& text);

// A body to post: without "id" and without entries whose value is none or the empty text.
Json postableBody(const Json& body);

} // namespace quorvel::api
