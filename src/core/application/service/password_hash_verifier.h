#pragma once

#include <string>

namespace quorvel {

// Checks a typed secret against a stored hash of it. The text and the hash are secrets: never log, show or
// keep them. Safe to call from any thread; a check may cost tens of milliseconds, so callers on the UI thread
// run it elsewhere and await it.
class PasswordHashVerifier {
public:
    virtual ~PasswordHashVerifier() = default;
    // True only when `hash` is a well-formed hash of `text`; a missing or malformed hash never matches.
    virtual bool verify(const std::string& text, const std::string& hash) const = 0;
};

} // namespace quorvel
