#pragma once

#include "core/domain/value_object/date_time.h"

#include <optional>
#include <string>

namespace quorvel {

// One line of the survey log.
struct SurveyLogEntry {
    std::string firstName;
    std::string lastName;
    std::string surveyName;
    std::string answer;
    bool isBlocking = false;
    DateTime time;
    std::optional<std::string> barcode;
};

} // namespace quorvel
