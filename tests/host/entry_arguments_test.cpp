/*
 * Checks how a process's raw arguments become UTF-8 strings, from UTF-16 units or from bytes. Two
 * tables settle which single texts are accepted. The last test applies this to whole argument
 * lists, where a refused argument becomes an empty string so that the ones after it keep their
 * index.
 */
#include "host/entry_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

TEST(StrictUtf8FromUtf16, ConvertsTextAndRefusesUnpairedSurrogates) {
    struct Case {
        const char* name;
        std::u16string utf16;
        // No value means refused, which differs from the empty string that empty input gives.
        std::optional<std::string> utf8;
    };
    const Case cases[] = {
        {"empty", u"", std::string()},
        {"ascii", u"zone 3", std::string("zone 3")},
        {"two bytes", u"\u00e9", std::string("\xC3\xA9")},
        {"three bytes", u"\u20ac", std::string("\xE2\x82\xAC")},
        {"last before surrogates", u"\ud7ff", std::string("\xED\x9F\xBF")},
        {"first after surrogates", u"\ue000", std::string("\xEE\x80\x80")},
        {"valid pair", u"\xd83d\xde00", std::string("\xF0\x9F\x98\x80")},
        {"highest pair", u"\xdbff\xdfff", std::string("\xF4\x8F\xBF\xBF")},
        {"lone high at the end", u"a\xd83d", std::nullopt},
        {"high then text",
         u"\xd83d"
         u"a",
         std::nullopt},
        {"lone low",
         u"a\xde00"
         u"b",
         std::nullopt},
        {"reversed pair", u"\xde00\xd83d", std::nullopt},
        {"two highs", u"\xd83d\xd83d\xde00", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(strictUtf8FromUtf16(c.utf16), c.utf8);
    }
}

TEST(WellFormedUtf8, AcceptsTextAndRefusesWhatNoEncoderWrites) {
    struct Case {
        const char* name;
        std::string bytes;
        bool wellFormed;
    };
    // The refused rows sit next to accepted values: F4 8F BF BF is U+10FFFF, and F4 90 80 80 would
    // be U+110000. C0 AF and E0 80 AF would both decode to a slash, which has a one-byte form, and
    // ED A0 80 to the surrogate U+D800.
    const Case cases[] = {
        {"ascii", "a b", true},
        {"accent",
         "Entr\xC3\xA9"
         "e",
         true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"highest", "\xF4\x8F\xBF\xBF", true},
        {"latin-1 byte",
         "Entr\xE9"
         "e",
         false},
        {"lone continuation", "\x80", false},
        {"cut short", "\xE2\x82", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"encoded surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isWellFormedUtf8(c.bytes), c.wellFormed);
    }
}

TEST(EntryArguments, DropTheProgramPathAndKeepThePlaceOfAnArgumentThatIsNotText) {
    EXPECT_EQ(entryArgumentsFromUtf16({u"C:\\quorvel\\quorvel.exe", u"a", u"b c"}),
              (std::vector<std::string>{"a", "b c"}));
    // The third argument ends in an unpaired surrogate: it becomes an empty string and z stays in
    // third place.
    EXPECT_EQ(entryArgumentsFromUtf16({u"C:\\quorvel\\quorvel.exe", u"\u00e9", u"x\xd83d", u"z"}),
              (std::vector<std::string>{"\xC3\xA9", "", "z"}));
    EXPECT_TRUE(entryArgumentsFromUtf16({u"quorvel.exe"}).empty());
    EXPECT_TRUE(entryArgumentsFromUtf16({}).empty());

    // The count passed below is 4 and leaves out the closing null pointer.
    const char* argv[] = {"/opt/quorvel/quorvel", "a",
                          "Entr\xE9"
                          "e",
                          "b c", nullptr};
    EXPECT_EQ(entryArgumentsFromBytes(4, argv), (std::vector<std::string>{"a", "", "b c"}));
    EXPECT_TRUE(entryArgumentsFromBytes(1, argv).empty());
    // With a count of zero the array is null, so not even the program path may be read.
    EXPECT_TRUE(entryArgumentsFromBytes(0, nullptr).empty());
}

} // namespace
} // namespace quorvel
