/*
 * Turns a zone and a day range into query criteria that select by overlap: a show must start
 * before the last day ends and end after the first day starts.
 */
#include "ui/setup/event_choice_criteria.h"

namespace quorvel::event_choice_criteria {

namespace {

std::string endOfDayText(QDate day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "T23:59:59";
}

std::string startOfDayText(QDate day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "T00:00:00";
}

} // namespace

// For 2 to 3 May the bounds are 3 May 23:59:59 and 2 May 00:00:00, so a show from 1 May 22:00 to 2
// May 01:00 matches.
Json events(const std::string& zoneId, QDate first, QDate last) {
    return Json{{"zoneEvents.zone", zoneId},
                {"shows.startAt[before]", endOfDayText(last)},
                {"shows.endAt[after]", startOfDayText(first)},
                {"groups[]", Json::array({"event:read:stats", "event:read:zone_events"})}};
}

Json shows(const std::string& zoneId, QDate first, QDate last) {
    return Json{{"event.zoneEvents.zone", zoneId},
                {"startAt[before]", endOfDayText(last)},
                {"endAt[after]", startOfDayText(first)}};
}

} // namespace quorvel::event_choice_criteria
