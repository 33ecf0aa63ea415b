#pragma once

#include <crypt.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace quorvel::test {

// A bcrypt hash of `text` with a fresh salt, made by libxcrypt itself. `prefix` is "$2a$", "$2b$" or "$2y$";
// the lowest cost keeps tests fast (the verifier reads the cost from the hash).
inline std::string bcryptTestHash(const std::string& text, const char* prefix = "$2a$",
                                  unsigned long cost = 4) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (crypt_gensalt_rn(prefix, cost, nullptr, 0, setting, sizeof setting) == nullptr)
        throw std::runtime_error("crypt_gensalt_rn failed");
    auto data = std::make_unique<crypt_data>();
    const char* hash = crypt_rn(text.c_str(), setting, data.get(), sizeof(crypt_data));
    if (hash == nullptr || hash[0] == '*')
        throw std::runtime_error("crypt_rn failed");
    return hash;
}

} // namespace quorvel::test
