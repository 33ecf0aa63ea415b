#pragma once

#include "core/domain/json/record_json.h"
#include "core/domain/model/model_fwd.h"

#include <optional>
#include <string>

namespace quorvel {

// A question put to the holder at entry.
struct Survey {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> title;
    bool multiSelect = false;
    SurveyOptionList surveyOptions;
    std::optional<DateTime> lastUpdateAt; // written under "lastUpdate"

    static Survey fromJson(Json map);
    static Survey read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return lastUpdateAt; }
};

// How an option is drawn; colours and weight as the server gives them.
struct SurveyOptionConfig {
    std::optional<std::string> textColor;
    std::optional<std::string> backgroundColor;
    std::optional<std::string> borderColor;
    std::optional<std::int64_t> fontSize;
    std::optional<std::string> fontWeight;

    static SurveyOptionConfig read(Json map);
    Json toJson() const;
};

// One possible answer of a survey.
struct SurveyOption {
    std::string id;
    std::optional<std::string> type;
    std::optional<std::string> value;
    std::optional<std::int64_t> displayOrder;
    SurveyOptionConfigPtr config;
    SurveyPtr survey;
    std::optional<std::string> surveyMode;
    std::optional<std::string> surveyName;

    static SurveyOption fromJson(Json map);
    static SurveyOption read(Json map);
    Json toJson() const;
};

// A survey attached to a zone or a ticket.
struct SurveyZone {
    SurveyPtr survey; // never null once read
    std::string mode;
    std::optional<std::int64_t> displayOrder;

    static SurveyZone fromJson(Json map);
    static SurveyZone read(Json map);
    Json toJson() const;
};

} // namespace quorvel
