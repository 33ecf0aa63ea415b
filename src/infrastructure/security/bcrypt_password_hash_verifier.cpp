#include "infrastructure/security/bcrypt_password_hash_verifier.h"

#include <crypt.h>
#include <openssl/crypto.h>

#include <cstring>
#include <memory>

namespace quorvel {

namespace {

constexpr std::size_t kBcryptHashLength = 60;
constexpr std::size_t kBcryptPrefixLength = 7; // "$2b$10$"

bool isBcryptBase64(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '/';
}

// Wipes the work area, which holds the computed hash, when the check ends.
struct CryptDataCleanser {
    void operator()(crypt_data* data) const {
        OPENSSL_cleanse(data, sizeof(crypt_data));
        delete data;
    }
};

} // namespace

bool BcryptPasswordHashVerifier::isWellFormed(const std::string& hash) {
    if (hash.size() != kBcryptHashLength)
        return false;
    if (hash[0] != '$' || hash[1] != '2' || hash[3] != '$' || hash[6] != '$')
        return false;
    if (hash[2] != 'a' && hash[2] != 'b' && hash[2] != 'y')
        return false;
    if (hash[4] < '0' || hash[4] > '9' || hash[5] < '0' || hash[5] > '9')
        return false;
    const int cost = (hash[4] - '0') * 10 + (hash[5] - '0');
    if (cost < 4 || cost > 31)
        return false;
    for (std::size_t i = kBcryptPrefixLength; i < hash.size(); ++i) {
        if (!isBcryptBase64(hash[i]))
            return false;
    }
    return true;
}

bool BcryptPasswordHashVerifier::verify(const std::string& text, const std::string& hash) const {
    if (!isWellFormed(hash))
        return false;
    // crypt reads a C string: a text with a NUL inside would be checked cut short.
    if (text.find('\0') != std::string::npos)
        return false;
    // About 32 KB: on the heap, as checks run on pool threads.
    std::unique_ptr<crypt_data, CryptDataCleanser> data(new crypt_data{});
    const char* result = crypt_rn(text.c_str(), hash.c_str(), data.get(), sizeof(crypt_data));
    // A failure gives null, or a text starting with "*" on some builds: neither can equal a well-formed hash.
    if (result == nullptr || std::strlen(result) != hash.size())
        return false;
    return CRYPTO_memcmp(result, hash.data(), hash.size()) == 0;
}

} // namespace quorvel
