#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// A request the server refused or did not answer in time. Its text is "Exception: " + message, the
// message being the server's answer body (cut for display) or "Timeout".
class ApiError : public std::runtime_error {
public:
    // The longest part of a server body quoted in the text; the whole body stays in body().
    static constexpr std::size_t maxQuotedBody = 1000;

    explicit ApiError(std::string message, int status = 0, std::string body = {});
    static ApiError fromAnswer(int status, const std::string& body);
    static ApiError timeout();

    const std::string& message() const { return _message; }
    // The message as the text quotes it: a long body cut, for a log line.
    std::string quotedMessage() const;
    int status() const { return _status; } // 0 when there was no answer
    const std::string& body() const { return _body; }
    bool isTimeout() const;

private:
    std::string _message;
    int _status;
    std::string _body;
};

// No answer at all: no network, name resolution, refused TLS, dropped connection.
class TransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quorvel
