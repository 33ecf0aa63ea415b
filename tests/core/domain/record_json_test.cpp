/*
 * Exercises the helpers that read records from JSON and write values back, using a small record
 * that can contain itself. Reading first settles the id, then takes each field through a
 * JsonReader that knows the record's name and reports failures as JsonReadError. Nested records go
 * through the same factory, so error paths, id copying and the depth limit apply at each level.
 * Outside documents have a separate parser with its own depth limit.
 */
#include "core/domain/json/record_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using ::testing::HasSubstr;

// A small record with one field of each kind, to drive the reading helpers.
struct Sample {
    std::string id;
    std::optional<std::int64_t> count;
    std::optional<bool> flag;
    std::optional<DateTime> at;
    std::optional<std::vector<std::string>> names;
    std::optional<std::vector<std::int64_t>> numbers;
    // A pointer lets the record hold its own type; it is null when the key is absent.
    std::shared_ptr<Sample> child;
    std::optional<std::vector<std::shared_ptr<Sample>>> children;

    // Takes the map by value because copyId changes it; the caller's map stays as it was.
    static Sample fromJson(Json map) {
        // Must come before the id is read, since server maps may carry just "@id".
        json::copyId(map);
        const JsonReader in(map, "Sample");
        Sample s;
        s.id = in.text("id");
        s.count = in.optionalInteger("count");
        s.flag = in.optionalBoolean("flag");
        s.at = in.optionalDateTime("at");
        s.names = in.optionalTextList("names");
        s.numbers = in.optionalIntegerList("numbers");
        // Passing this same function makes reading recursive, which the depth tests below rely on.
        s.child = in.optionalRecord<Sample>("child", Sample::fromJson);
        s.children = in.optionalRecordList<Sample>("children", Sample::fromJson);
        return s;
    }
    // Writes the id alone; no test here compares a sample's full written form.
    Json toJson() const { return Json{{"id", id}}; }
};

Sample read(const char* text) {
    return Sample::fromJson(Json::parse(text));
}

// Catches failures of the record reader, not of Json::parse, so the texts given here must be valid
// JSON.
std::string readError(const char* text) {
    try {
        read(text);
    } catch (const JsonReadError& error) {
        return error.what();
    }
    return "no error";
}

TEST(RecordJson, IntegersComeFromNumbersTruncatedTowardZero) {
    EXPECT_EQ(read(R"({"id":"a","count":3.0})").count, 3);
    EXPECT_EQ(read(R"({"id":"a","count":2.7})").count, 2);
    EXPECT_EQ(read(R"({"id":"a","count":-2.7})").count, -2);
    // A double cannot hold this value exactly, so it must be read as an integer throughout.
    EXPECT_EQ(read(R"({"id":"a","count":9223372036854775807})").count, INT64_MAX);
    EXPECT_EQ(read(R"({"id":"a","numbers":[1, 2.5]})").numbers, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(read(R"({"id":"a","count":null})").count, std::nullopt);
}

TEST(RecordJson, FailuresNameTheRecordTheKeyAndTheExpectedKind) {
    struct Case {
        const char* map;
        const char* message;
    };
    // The two oversized counts are valid JSON numbers, so they get a range message, not a kind
    // message. A null id counts as missing. Errors in nested records put the path in front, with
    // indexes from zero: the second child is "Sample.children[1] > Sample".
    const Case cases[] = {
        {R"({"id":"a","count":"3"})", R"(Sample: key "count" must be an integer, got text)"},
        {R"({"id":"a","count":18446744073709551615})", R"(key "count" must be an integer within 64 bits)"},
        {R"({"id":"a","count":1e300})", R"(key "count" must be an integer within 64 bits)"},
        {R"({"id":"a","flag":1})", R"(Sample: key "flag" must be a boolean, got number)"},
        {R"({"id":3})", R"(Sample: key "id" must be a text, got number)"},
        {R"({"count":1})", R"(Sample: key "id" is required (a text))"},
        {R"({"id":null})", R"(Sample: key "id" is required (a text))"},
        {R"({"id":"a","at":"yesterday"})", R"(Sample: key "at": Invalid date-time "yesterday")"},
        {R"({"id":"a","at":12})", R"(Sample: key "at" must be a date-time text, got number)"},
        {R"({"id":"a","names":["x",2]})", R"(Sample: key "names" must be a list of texts, got number)"},
        {R"({"id":"a","names":"x"})", R"(Sample: key "names" must be a list of texts, got text)"},
        {R"({"id":"a","numbers":["1"]})", R"(Sample: key "numbers" must be an integer, got text)"},
        {R"({"id":"a","child":"b"})", R"(Sample: key "child" must be an object, got text)"},
        {R"({"id":"a","child":{"id":"b","flag":"yes"}})",
         R"(Sample.child > Sample: key "flag" must be a boolean, got text)"},
        {R"({"id":"a","children":[{"id":"b"},{"id":1}]})",
         R"(Sample.children[1] > Sample: key "id" must be a text, got number)"},
        {R"({"id":"a","children":[{"id":"b"},[]]})",
         R"(Sample: key "children" must be a list of objects, got list)"},
        {R"([])", R"(Sample: expected an object, got list)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        // Matches a part of the message, which is why some cases can leave out the record name.
        EXPECT_THAT(readError(c.map), HasSubstr(c.message));
    }
}

TEST(RecordJson, IdentifierCopyReplacesIdAlsoInNestedRecords) {
    const Sample s = read(R"({"@id":"/api/x/1","id":"other","child":{"@id":"/api/x/2"}})");
    // "@id" wins over an "id" already in the map.
    EXPECT_EQ(s.id, "/api/x/1");
    ASSERT_TRUE(s.child);
    EXPECT_EQ(s.child->id, "/api/x/2");

    // A map the caller keeps is read from copies and left as it was.
    const Json kept = Json::parse(R"({"id":"a","child":{"@id":"b"}})");
    // Here the reader works on a constant map, so nested records have to be handed to the factory
    // as copies.
    const JsonReader in(kept, "Sample");
    EXPECT_EQ(in.optionalRecord<Sample>("child", Sample::fromJson)->id, "b");
    // The child still has "@id" and no "id", which shows that copyId worked on a copy.
    EXPECT_EQ(kept, Json::parse(R"({"id":"a","child":{"@id":"b"}})"));
}

TEST(RecordJson, ReferenceToObjectOnlyTouchesTexts) {
    Json map = Json::parse(R"({"a":"/api/x/1","b":{"id":"2"},"c":null})");
    for (const char* key : {"a", "b", "c", "missing"})
        json::referenceToObject(map, key);
    // An object and a null stay as they are, and the missing key is not created.
    EXPECT_EQ(map, Json::parse(R"({"a":{"id":"/api/x/1"},"b":{"id":"2"},"c":null})"));
}

// Wraps a leaf in the given number of parents, so the document holds levels + 1 records: for 1 it
// is {"id":"n","child":{"id":"leaf"}}.
std::string nestedDocument(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"id":"n","child":)";
    text += R"({"id":"leaf"})";
    text.append(static_cast<std::size_t>(levels), '}');
    return text;
}

TEST(RecordJson, DeeplyNestedRecordsAreRefusedWithoutExhaustingTheStack) {
    try {
        // Json::parse gets through this depth, so it is the recursive record reading that has to
        // stop early.
        Sample::fromJson(Json::parse(nestedDocument(100'000)));
        FAIL() << "no error";
    } catch (const JsonReadError& error) {
        // The limit stands here as digits, while the checks below take it from the constant.
        EXPECT_THAT(error.what(), HasSubstr("nested more than 32 levels deep"));
    }
    // Within the limit it reads, and the depth count is restored after a failure.
    EXPECT_NO_THROW(Sample::fromJson(Json::parse(nestedDocument(json::kMaxRecordDepth))));
    // The deepest accepted document has kMaxRecordDepth parents plus the leaf; one more parent is
    // refused.
    EXPECT_THROW(Sample::fromJson(Json::parse(nestedDocument(json::kMaxRecordDepth + 1))), JsonReadError);
}

TEST(RecordJson, OutsideDocumentsAreParsedWithADepthLimitAndClearErrors) {
    // 60 levels are too many for nested records but fine for a plain document, so the two limits
    // are separate.
    EXPECT_EQ(json::parse(nestedDocument(60))["child"]["id"], "n");
    EXPECT_THAT([] { json::parse(std::string(100'000, '[') + std::string(100'000, ']')); },
                ::testing::ThrowsMessage<JsonReadError>(HasSubstr("nested more than 128 levels deep")));
    // Brackets inside texts, escaped quotes included, are not nesting.
    const std::string brackets(500, '[');
    // The value starts with an escaped quote followed by 500 brackets. A depth count that took
    // this quote for the end of the text would pass 128 and refuse the document.
    EXPECT_EQ(json::parse(R"({"a":"\")" + brackets + R"(","b":1})")["a"], "\"" + brackets);
    // The JSON library's own parse error must arrive as JsonReadError, so callers have one type to
    // catch.
    EXPECT_THAT([] { json::parse(R"({"id": )"); },
                ::testing::ThrowsMessage<JsonReadError>(HasSubstr("Malformed JSON document")));
}

// An empty optional and a null pointer both become null, and the key is kept. The dump also shows
// that keys stay in the order they were set.
TEST(RecordJson, WritesNoneAsNull) {
    Json map = Json::object();
    map["text"] = json::value(std::optional<std::string>());
    map["at"] = json::value(std::optional<DateTime>(DateTime::fromMicros(0, true)));
    map["record"] = json::value(std::shared_ptr<Sample>());
    map["list"] = json::value(std::vector<std::int64_t>{1, 2});
    EXPECT_EQ(map.dump(), R"({"text":null,"at":"1970-01-01T00:00:00.000Z","record":null,"list":[1,2]})");
}

} // namespace
} // namespace quorvel::test
