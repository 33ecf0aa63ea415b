/*
 * Checks how surveys, survey options and survey zones are read from JSON and written back.
 * Expected output is compared as dumped text, so key order and explicit nulls count as much as the
 * values. A fault in a nested record has to surface as a JsonReadError from the outermost
 * fromJson.
 */
#include "core/domain/model/survey.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(SurveyRecords, DefaultsAndNesting) {
    // The id comes in under "@id" and goes out under "id". Reading a written record back therefore
    // depends on fromJson accepting both keys.
    const Survey bare = Survey::fromJson(Json::parse(R"({"@id":"/api/surveys/1","name":"Drink"})"));
    EXPECT_EQ(bare.id, "/api/surveys/1");
    EXPECT_FALSE(bare.multiSelect);
    EXPECT_TRUE(bare.surveyOptions.empty());
    EXPECT_FALSE(bare.lastUpdate());
    EXPECT_EQ(
        bare.toJson().dump(),
        R"({"id":"/api/surveys/1","name":"Drink","title":null,"multiSelect":false,"surveyOptions":[],"lastUpdate":null})");

    // An option whose survey holds the survey with its options reads recursively and writes the same nesting.
    const Json option = Json::parse(R"({
        "@id": "/api/survey_options/4", "type": "button", "value": "Yes", "displayOrder": 1.0,
        "config": {"textColor": "#fff", "backgroundColor": "#000", "borderColor": "red", "fontSize": 14,
                   "fontWeight": "bold"},
        "survey": {"@id": "/api/surveys/1", "name": "Drink", "title": "Thirsty?", "multiSelect": true,
                   "lastUpdate": "2026-03-15T10:15:30+01:00",
                   "surveyOptions": [{"@id": "/api/survey_options/4", "value": "Yes"},
                                     {"@id": "/api/survey_options/5", "value": "No"}]},
        "surveyMode": "BLOCKING", "surveyName": "Drink"})");
    const SurveyOption read = SurveyOption::fromJson(option);
    // The assertions stop the test here, because the lines below dereference the survey and index
    // its second option.
    ASSERT_TRUE(read.survey);
    ASSERT_EQ(read.survey->surveyOptions.size(), 2u);
    EXPECT_EQ(*read.survey->surveyOptions[1]->value, "No");
    EXPECT_EQ(read.displayOrder, 1);
    EXPECT_EQ(read.config->fontSize, 14);
    // The offset is applied on reading: 10:15:30 at +01:00 is 09:15:30 in UTC.
    EXPECT_EQ(read.survey->lastUpdate()->toIso8601String(), "2026-03-15T09:15:30.000Z");
    EXPECT_EQ(SurveyOption::fromJson(read.toJson()), read);
    EXPECT_EQ(read.toJson()["survey"]["surveyOptions"][0]["value"], "Yes");
}

TEST(SurveyRecords, SurveyZoneNeedsItsSurveyAndMode) {
    const SurveyZone zone = SurveyZone::fromJson(Json::parse(
        R"({"@id":"/api/survey_zones/2","survey":{"@id":"/s/1"},"mode":"OPTIONAL","displayOrder":3})"));
    EXPECT_EQ(
        zone.toJson().dump(),
        R"({"survey":{"id":"/s/1","name":null,"title":null,"multiSelect":false,"surveyOptions":[],"lastUpdate":null},"mode":"OPTIONAL","displayOrder":3})");
    EXPECT_EQ(SurveyZone::fromJson(zone.toJson()), zone);
    // One requirement is broken per map: no survey, no mode, a survey given as an IRI instead of
    // an object, a numeric mode, and a survey without an id.
    for (const char* map :
         {R"({"mode":"OPTIONAL"})", R"({"survey":{"id":"/s/1"}})", R"({"survey":"/s/1","mode":"OPTIONAL"})",
          R"({"survey":{"id":"/s/1"},"mode":2})", R"({"survey":{"name":"no id"},"mode":"OPTIONAL"})"}) {
        SCOPED_TRACE(map);
        EXPECT_THROW(SurveyZone::fromJson(Json::parse(map)), JsonReadError);
    }
    // One option without an id fails the whole survey; the option is not dropped from the list.
    EXPECT_THROW(Survey::fromJson(Json::parse(R"({"id":"/s/1","surveyOptions":[{"value":"no id"}]})")),
                 JsonReadError);
}

} // namespace
} // namespace quorvel::test
