/*
 * Checks that a token pair sealed with a key file reads back only with that key. protect() makes
 * the marked text, and unprotect() gives the clear text or, for input it can't open, std::nullopt
 * rather than an exception.
 */
#include "infrastructure/persistence/key_value/token_protection.h"

#include "tests/support/file_mode.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

class TokenProtectionTest : public test::TempDirTest {};

const std::string clearPair = R"({"token":"eyJhbGciOi.secret-token","refreshToken":"refresh-secret"})";

TEST_F(TokenProtectionTest, AProtectedValueHidesTheTokenAndReadsBackWithTheSameKey) {
    TokenProtection protection(tempFile("token.key"));
    const auto sealed = protection.protect(clearPair);
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(TokenProtection::isProtected(*sealed));
    // The clear pair holds "secret" in both tokens, so one search covers the two.
    EXPECT_EQ(sealed->find("secret"), std::string::npos);
    EXPECT_NE(protection.protect(clearPair), sealed) << "every protection takes a fresh nonce";
    EXPECT_EQ(protection.unprotect(*sealed), clearPair);

    EXPECT_EQ(QFileInfo(tempFile("token.key")).size(), 32);
    EXPECT_EQ(test::fileMode(tempFile("token.key")), 0600);
}

TEST_F(TokenProtectionTest, AValueThatCannotBeUnprotectedGivesNothing) {
    TokenProtection protection(tempFile("token.key"));
    const std::string sealed = *protection.protect(clearPair);

    std::string altered = sealed;
    // Swaps one character near the end for 'A', or for 'B' if it was 'A' already, so the text is
    // sure to differ while keeping to base64 letters.
    altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        TokenProtection reader;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"another user's key", TokenProtection(tempFile("other.key")), sealed},
        {"no key file", TokenProtection(tempFile("missing/token.key")), sealed},
        {"altered", protection, altered},
        {"not base64", protection, std::string(TokenProtection::marker) + "%%%"},
        {"too short", protection, std::string(TokenProtection::marker) + "AAAA"},
        {"clear text", protection, clearPair},
    };
    // Puts a real key in other.key through a second object on the same path, so the first case
    // meets a different key and not a missing file.
    TokenProtection(tempFile("other.key")).protect("another key is made");
    for (const auto& c : cases)
        EXPECT_EQ(c.reader.unprotect(c.stored), std::nullopt) << c.name;
}

} // namespace
} // namespace quorvel
