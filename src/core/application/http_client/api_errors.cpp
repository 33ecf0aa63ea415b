#include "core/application/http_client/api_errors.h"

namespace quorvel {

namespace {

constexpr const char* timeoutMessage = "Timeout";

// Not named quoted: std::quoted, found through the std::string argument, would be chosen instead.
std::string shortened(const std::string& body) {
    if (body.size() <= ApiError::maxQuotedBody) {
        return body;
    }
    auto cut = body.substr(0, ApiError::maxQuotedBody);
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

ApiError::ApiError(std::string message, int status, std::string body)
    : std::runtime_error("Exception: " + shortened(message)), _message(std::move(message)), _status(status),
      _body(std::move(body)) {}

std::string ApiError::quotedMessage() const {
    return shortened(_message);
}

ApiError ApiError::fromAnswer(int status, const std::string& body) {
    return ApiError(body, status, body);
}

ApiError ApiError::timeout() {
    return ApiError(timeoutMessage);
}

bool ApiError::isTimeout() const {
    return _status == 0 && _message == timeoutMessage;
}

} // namespace quorvel
