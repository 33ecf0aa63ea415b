/*
 * Checks a bcrypt verifier against hashes made by a test helper, one fixed vector and a set of
 * damaged hashes. A wrong text and an unusable hash both give plain false, so a caller needs no
 * separate error path.
 */
#include "infrastructure/security/bcrypt_password_hash_verifier.h"

#include "tests/support/bcrypt_test_hash.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(BcryptPasswordHashVerifierTest, MatchesItsOwnTextInEveryAcceptedVersion) {
    const BcryptPasswordHashVerifier verifier;
    for (const char* prefix : {"$2a$", "$2b$", "$2y$"}) {
        SCOPED_TRACE(prefix);
        const std::string hash = test::bcryptTestHash("gate-1234", prefix);
        ASSERT_EQ(hash.substr(0, 4), prefix);
        // 7 characters of version and cost ("$2a$10$"), 22 of salt and 31 of digest make 60.
        ASSERT_EQ(hash.size(), 60u);
        EXPECT_TRUE(verifier.verify("gate-1234", hash));
        // The near misses differ by one digit, by case, by being empty and by a trailing space, so
        // trimming or case folding would be noticed.
        EXPECT_FALSE(verifier.verify("gate-1235", hash));
        EXPECT_FALSE(verifier.verify("Gate-1234", hash));
        EXPECT_FALSE(verifier.verify("", hash));
        EXPECT_FALSE(verifier.verify("gate-1234 ", hash));
    }
}

TEST(BcryptPasswordHashVerifierTest, ReadsHashesMadeElsewhere) {
    // A published test vector of the "$2a$" form at cost 5.
    const BcryptPasswordHashVerifier verifier;
    const std::string hash = "$2a$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW";
    EXPECT_TRUE(verifier.verify("U*U", hash));
    EXPECT_FALSE(verifier.verify("U*V", hash));
}

TEST(BcryptPasswordHashVerifierTest, AnEmptyTextMatchesOnlyAHashOfTheEmptyText) {
    const BcryptPasswordHashVerifier verifier;
    EXPECT_TRUE(verifier.verify("", test::bcryptTestHash("")));
}

TEST(BcryptPasswordHashVerifierTest, AMissingOrMalformedHashNeverMatches) {
    const BcryptPasswordHashVerifier verifier;
    const std::string good = test::bcryptTestHash("secret");
    ASSERT_TRUE(verifier.verify("secret", good));

    std::string otherAlgorithm = good;
    otherAlgorithm[2] = 'x'; // "$2x$": the old buggy variant is refused
    std::string badCost = good;
    // Characters 4 and 5 hold the cost. bcrypt allows 04 to 31, so 03 and 32 lie just outside at
    // either end.
    badCost.replace(4, 2, "03");
    std::string hugeCost = good;
    hugeCost.replace(4, 2, "32");
    std::string badCharacter = good;
    // Index 40 falls in the digest, which starts at 29, and '*' is not in bcrypt's base64
    // alphabet.
    badCharacter[40] = '*';
    std::string noSeparator = good;
    // Index 6 is the '$' between cost and salt.
    noSeparator[6] = 'a';

    const std::string cases[] = {
        "",
        "secret",
        good.substr(0, 59),
        good + "a",
        otherAlgorithm,
        badCost,
        hugeCost,
        badCharacter,
        noSeparator,
        "*0",
        "$6$saltsalt$" + std::string(86, 'a'), // a SHA-512 crypt hash is not accepted here
        "$2a$10$" + std::string(53, '\0'),
    };
    for (const std::string& hash : cases) {
        EXPECT_FALSE(verifier.verify("secret", hash)) << "hash of length " << hash.size();
        // The empty text is tried too, so that an empty or broken hash can't count as a match for
        // it.
        EXPECT_FALSE(verifier.verify("", hash)) << "hash of length " << hash.size();
    }
}

TEST(BcryptPasswordHashVerifierTest, ATextWithANulInsideIsNotCheckedCutShort) {
    const BcryptPasswordHashVerifier verifier;
    const std::string hash = test::bcryptTestHash("abc");
    // The length 7 keeps the NUL and "def" in the string; read as a C string it would end at "abc"
    // and match the hash.
    EXPECT_FALSE(verifier.verify(std::string("abc\0def", 7), hash));
}

} // namespace
} // namespace quorvel
