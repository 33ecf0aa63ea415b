/*
 * Converts surveys, their answer options and their zone attachments between JSON and records.
 * Where a type has both entry points, fromJson first runs copyId on the map and then hands it to
 * read, which pulls the fields through a JsonReader labelled with the record's name. Surveys and
 * options can nest inside each other, so reading recurses as deep as the input does. Each toJson
 * uses the same keys as its read, so a change to a key must be made on both sides.
 */
#include "core/domain/model/survey.h"

namespace quorvel {

Survey Survey::fromJson(Json map) {
    json::copyId(map);
    return read(std::move(map));
}

Survey Survey::read(Json map) {
    const JsonReader in(map, "Survey");
    Survey survey;
    survey.id = in.text("id");
    survey.name = in.optionalText("name");
    survey.title = in.optionalText("title");
    // An absent flag becomes false here and toJson writes that false, so the difference between
    // absent and false does not survive a round trip.
    survey.multiSelect = in.optionalBoolean("multiSelect").value_or(false);
    // No list in the input yields an empty list, so callers can loop over surveyOptions without
    // testing for presence.
    survey.surveyOptions = in.optionalRecordList<SurveyOption>("surveyOptions", SurveyOption::fromJson)
                               .value_or(SurveyOptionList{});
    survey.lastUpdateAt = in.optionalDateTime("lastUpdate");
    return survey;
}

Json Survey::toJson() const {
    Json map = json::object(6);
    map["id"] = id;
    map["name"] = json::value(name);
    map["title"] = json::value(title);
    map["multiSelect"] = multiSelect;
    map["surveyOptions"] = json::value(surveyOptions);
    map["lastUpdate"] = json::value(lastUpdateAt);
    return map;
}

SurveyOptionConfig SurveyOptionConfig::read(Json map) {
    const JsonReader in(map, "SurveyOptionConfig");
    SurveyOptionConfig config;
    config.textColor = in.optionalText("textColor");
    config.backgroundColor = in.optionalText("backgroundColor");
    config.borderColor = in.optionalText("borderColor");
    config.fontSize = in.optionalInteger("fontSize");
    config.fontWeight = in.optionalText("fontWeight");
    return config;
}

Json SurveyOptionConfig::toJson() const {
    Json map = json::object(5);
    map["textColor"] = json::value(textColor);
    map["backgroundColor"] = json::value(backgroundColor);
    map["borderColor"] = json::value(borderColor);
    map["fontSize"] = json::value(fontSize);
    map["fontWeight"] = json::value(fontWeight);
    return map;
}

SurveyOption SurveyOption::fromJson(Json map) {
    json::copyId(map);
    return read(std::move(map));
}

SurveyOption SurveyOption::read(Json map) {
    const JsonReader in(map, "SurveyOption");
    SurveyOption option;
    option.id = in.text("id");
    option.type = in.optionalText("type");
    option.value = in.optionalText("value");
    option.displayOrder = in.optionalInteger("displayOrder");
    // The config has no id field, so it is read directly, with no copyId step.
    option.config = in.optionalRecord<SurveyOptionConfig>("config", SurveyOptionConfig::read);
    // This is the back reference to the survey. It goes through Survey::fromJson, which may again
    // read options, and the recursion ends where the input stops nesting.
    option.survey = in.optionalRecord<Survey>("survey", Survey::fromJson);
    option.surveyMode = in.optionalText("surveyMode");
    option.surveyName = in.optionalText("surveyName");
    return option;
}

Json SurveyOption::toJson() const {
    Json map = json::object(8);
    map["id"] = id;
    map["type"] = json::value(type);
    map["value"] = json::value(value);
    map["displayOrder"] = json::value(displayOrder);
    map["config"] = json::value(config);
    map["survey"] = json::value(survey);
    map["surveyMode"] = json::value(surveyMode);
    map["surveyName"] = json::value(surveyName);
    return map;
}

SurveyZone SurveyZone::fromJson(Json map) {
    // The copied id is not read: a survey zone has none of its own.
    json::copyId(map);
    return read(std::move(map));
}

SurveyZone SurveyZone::read(Json map) {
    const JsonReader in(map, "SurveyZone");
    SurveyZone zone;
    // Unlike the survey of an option, this one is asked for with record, not optionalRecord,
    // because a zone entry has no meaning without its survey.
    zone.survey = in.record<Survey>("survey", Survey::fromJson);
    zone.mode = in.text("mode");
    zone.displayOrder = in.optionalInteger("displayOrder");
    return zone;
}

Json SurveyZone::toJson() const {
    Json map = json::object(3);
    map["survey"] = json::value(survey);
    map["mode"] = mode;
    map["displayOrder"] = json::value(displayOrder);
    return map;
}

} // namespace quorvel
