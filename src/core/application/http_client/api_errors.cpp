#include "core/application/http_client/api_errors.h"

namespace quorvel {

namespace {

constexpr const char* timeoutMessage = "Timeout";

// Not named quoted: std::quoted, found through the std::string argument, would be chosen instead.
std::string shortened(const std::string& body) {
    if (body.size() <= ApiException::maxQuotedBody) {
        return body;
    }
    auto cut = body.substr(0, ApiException::maxQuotedBody);
    // Never leave half a UTF-8 sequence at the end.
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) {
        cut.pop_back();
    }
    if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0x80) != 0) {
        cut.pop_back();
    }
    return cut + " ...";
}

} // namespace

ApiException::ApiException(std::string message, int status, std::string body)
    : std::runtime_error("Exception: " + shortened(message)), _message(std::move(message)), _status(status),
      _body(std::move(body)) {}

ApiException ApiException::fromAnswer(int status, const std::string& body) {
    return ApiException(body, status, body);
}

ApiException ApiException::timeout() {
    return ApiException(timeoutMessage);
}

bool ApiException::isTimeout() const {
    return _status == 0 && _message == timeoutMessage;
}

} // namespace quorvel
