#pragma once

#include "core/domain/json/record_json.h"

#include <QDate>

#include <string>

namespace quorvel::event_choice_criteria {

// The events of the zone with a show overlapping the days first..last, with their statistics and zone
// events.
Json events(const std::string& zoneId, QDate first, QDate last);
// The shows of the zone's events overlapping the days first..last.
Json shows(const std::string& zoneId, QDate first, QDate last);

} // namespace quorvel::event_choice_criteria
