// The fast reading of list pages against json::parse's: whatever it reads is what json::parse reads, kinds,
// key order and repeated keys included, and what it leaves is left to json::parse.

#include "infrastructure/http_client/repository/list_members_reader.h"
#include "tests/support/same_json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {
namespace {

// The members as json::parse reads them; nullopt when that reading fails.
std::optional<std::vector<Json>> membersByJsonParse(const std::string& body) {
    try {
        Json document = json::parse(body);
        // For a document that is not an object find returns end(), so a list at the top is treated
        // like a missing hydra:member. With a repeated key it yields the value that json::parse
        // kept.
        const auto members = document.find("hydra:member");
        if (members == document.end() || !members->is_array()) {
            return std::nullopt;
        }
        return members->get<std::vector<Json>>();
    } catch (const JsonReadError&) {
        // Turns a refusal into a plain outcome that the table can expect. Other exceptions pass
        // through and fail the test.
        return std::nullopt;
    }
}

// Puts the number 1 inside the given count of lists: depth 3 gives [[[1]]].
std::string nestedLists(int depth) {
    return std::string(depth, '[') + "1" + std::string(depth, ']');
}

TEST(ListMembersReaderTest, ReadsWhatJsonParseReadsOrLeavesTheBodyToIt) {
    // Two separate expectations per body: whether the fast reader takes it, and whether
    // json::parse accepts it. Bodies that are refused are also left by the fast reader, so it
    // never returns members for a page that json::parse rejects.
    enum Fast { fastReads, leftToJsonParse };
    enum Outcome { read, refused };
    struct Case {
        const char* name;
        std::string body;
        Fast fast;
        Outcome outcome;
    };
    // Several cases sit on either side of a limit. 18446744073709551615 is the largest unsigned
    // 64-bit value and is read fast; one more is left. Depth counts the enclosing object and the
    // member list, so 126 nested lists make 128 levels and pass, while 127 make 129 and are
    // refused. Beside the list only the object is added, hence 128 there for the same 129. The
    // date holds "-0" inside a string, which must not be mistaken for the number.
    const Case cases[] = {
        {"a page",
         R"({"hydra:member":[{"@id":"/api/tickets/1","name":"Zoé","seats":[]}],"hydra:totalItems":1})",
         fastReads, read},
        {"numbers keep their kinds",
         R"({"hydra:member":[{"u":5,"n":-5,"f":5.0,"e":1E2,"max":18446744073709551615,
          "min":-9223372036854775808,"tiny":1e-400,"z":0,"nz":-0.0,"nze":-0e5}]})",
         fastReads, read},
        {"-0 is a signed integer", R"({"hydra:member":[{"a":-0}]})", leftToJsonParse, read},
        {"-0 last in a list", R"({"hydra:member":[[-0]]})", leftToJsonParse, read},
        {"dates are not -0", R"({"hydra:member":[{"at":"2026-01-05T10:00:00-05:00"}]})", fastReads, read},
        {"beyond 64 bits", R"({"hydra:member":[{"a":18446744073709551616}]})", leftToJsonParse, read},
        {"below 64 bits", R"({"hydra:member":[{"a":-9223372036854775809}]})", leftToJsonParse, read},
        {"many digits", R"({"hydra:member":[{"a":1234567890123456789012345}]})", leftToJsonParse, read},
        {"huge exponent", R"({"hydra:member":[{"a":1e400}]})", leftToJsonParse, refused},
        {"a repeated key keeps its place and its last value",
         R"({"hydra:member":[{"a":1,"b":2,"a":{"c":3}}]})", fastReads, read},
        {"the last list counts",
         R"({"hydra:member":[{"x":1}],"hydra:totalItems":1,"hydra:member":[{"y":2}]})", fastReads, read},
        {"an escaped key", R"({"hydra:\u006dember":[{"\u0061":"\u00e9\ud83d\ude00"}]})", fastReads, read},
        {"a NUL escape", R"({"hydra:member":[{"a":"x\u0000y"}]})", fastReads, read},
        {"an unpaired high surrogate", R"({"hydra:member":[{"a":"\ud800"}]})", leftToJsonParse, refused},
        {"an unpaired low surrogate", R"({"hydra:member":[{"a":"\udc00"}]})", leftToJsonParse, refused},
        {"a high surrogate and no low one", R"({"hydra:member":[{"a":"\ud800\u0041"}]})", leftToJsonParse,
         refused},
        {"a raw control character", "{\"hydra:member\":[{\"a\":\"x\ty\"}]}", leftToJsonParse, refused},
        {"invalid UTF-8", "{\"hydra:member\":[{\"a\":\"\xff\"}]}", leftToJsonParse, refused},
        {"a byte order mark", "\xEF\xBB\xBF{\"hydra:member\":[{\"a\":1}]}", leftToJsonParse, read},
        {"nested as deep as allowed", R"({"hydra:member":[)" + nestedLists(126) + "]}", fastReads, read},
        {"nested too deep", R"({"hydra:member":[)" + nestedLists(127) + "]}", leftToJsonParse, refused},
        {"nested too deep beside the list", R"({"hydra:member":[],"hydra:view":)" + nestedLists(128) + "}",
         leftToJsonParse, refused},
        {"nested too deep in an earlier list",
         R"({"hydra:member":)" + nestedLists(128) + R"(,"hydra:member":[]})", leftToJsonParse, refused},
        {"no list", R"({"hydra:totalItems":0})", leftToJsonParse, refused},
        {"members not a list", R"({"hydra:member":{"a":1}})", leftToJsonParse, refused},
        {"a list at the top", R"([{"hydra:member":[]}])", leftToJsonParse, refused},
        {"a trailing comma", R"({"hydra:member":[{"a":1},]})", leftToJsonParse, refused},
        {"text after the document", R"({"hydra:member":[]} x)", leftToJsonParse, refused},
        {"an empty body", "", leftToJsonParse, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fast = api::readListMembersFast(c.body);
        const auto slow = membersByJsonParse(c.body);
        // Checked apart from the values: a body left without need would still be read correctly by
        // json::parse, so only this line notices that the fast reading was lost.
        EXPECT_EQ(fast.has_value(), c.fast == fastReads);
        EXPECT_EQ(slow.has_value(), c.outcome == read);
        if (fast && slow) {
            // Must stop the test on a difference, because the loop below indexes the slow members
            // by the fast count.
            ASSERT_EQ(fast->size(), slow->size());
            for (std::size_t i = 0; i < fast->size(); ++i) {
                // Compares more strictly than by value, since kinds and key order count here: 5
                // and 5.0 must not pass as the same.
                EXPECT_TRUE(sameJson((*fast)[i], (*slow)[i]))
                    << (*fast)[i].dump() << " vs " << (*slow)[i].dump();
            }
        }
    }
}

} // namespace
} // namespace quorvel::test
