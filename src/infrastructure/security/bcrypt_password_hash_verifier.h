#pragma once

#include "core/application/service/password_hash_verifier.h"

#include <string>

namespace quorvel {

// bcrypt in the modular text form "$2a$", "$2b$" or "$2y$", a two-digit cost, "$", then 53 characters of
// salt and digest (60 in all). The text is hashed with the stored salt and cost and the result compared with
// the stored hash as a whole, in constant time.
class BcryptPasswordHashVerifier final : public PasswordHashVerifier {
public:
    bool verify(const std::string& text, const std::string& hash) const override;

    // Whether `hash` has the form above (cost 04 to 31).
    static bool isWellFormed(const std::string& hash);
};

} // namespace quorvel
