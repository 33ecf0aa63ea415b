/*
 * Turns the scope of a ticket download into the filter map that goes with its requests, one
 * function per kind of record. The functions keep no state and read only their arguments. Filter
 * keys are dotted paths from the requested record to its show, event or zone, so the helpers take
 * a path or prefix and the same rule serves records at different distances from the show. A filter
 * that does not apply is mostly left out instead of being sent empty.
 */
#include "core/application/downloader/download_criteria.h"

namespace quorvel::download_criteria {

namespace {

// Both days must be there and valid. With one of them missing the period is dropped altogether,
// not sent as a range open at one end.
bool hasPeriod(const DownloadScope& scope) {
    return scope.firstDay && scope.lastDay && scope.firstDay->isValid() && scope.lastDay->isValid();
}

// The whole last day and the whole first day, as the server's show filters read them.
void addPeriodKeys(Json& criteria, const DownloadScope& scope, const std::string& prefix) {
    if (!hasPeriod(scope)) {
        return;
    }
    // The two bounds cross over on purpose: a show counts when it overlaps the period, not just
    // when it lies inside it. For 2 to 3 May, a show from 1 May 23:00 to 2 May 01:00 starts before
    // 3 May 23:59:59 and ends after 2 May 00:00:00, so it passes.
    criteria[prefix + "startAt[before]"] =
        scope.lastDay->toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "T23:59:59";
    criteria[prefix + "endAt[after]"] =
        scope.firstDay->toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "T00:00:00";
}

Json bareIds(const std::vector<std::string>& ids) {
    Json list = Json::array();
    for (const std::string& id : ids) {
        list.push_back(bareId(id));
    }
    return list;
}

void addEventFilter(Json& criteria, const DownloadScope& scope, const std::string& key) {
    // An empty selection leaves the key out just as allEvents does, so it means no restriction,
    // not no match.
    if (!scope.eventIds.empty() && !scope.allEvents) {
        criteria[key] = bareIds(scope.eventIds);
    }
}

// Shows, tickets, stamps and prices: by the chosen shows, or by events and period.
Json showBound(const DownloadScope& scope, const std::string& showPath, const std::string& zoneKey,
               const std::string& externalKey) {
    Json criteria = Json::object();
    if (scope.byShow) {
        // By show, the period and the events play no part: the chosen shows alone decide.
        criteria[showPath.empty() ? "id[]" : showPath + "[]"] = bareIds(scope.showIds);
    } else {
        // With "ticket.show" the keys become "ticket.show.startAt[before]" and
        // "ticket.show.event[]"; with an empty path they are "startAt[before]" and "event[]",
        // without a leading dot.
        const std::string prefix = showPath.empty() ? std::string() : showPath + ".";
        addPeriodKeys(criteria, scope, prefix);
        addEventFilter(criteria, scope, prefix + "event[]");
    }
    criteria[zoneKey] = bareId(scope.zoneId);
    criteria[externalKey] = false;
    return criteria;
}

} // namespace

std::string bareId(const std::string& id) {
    const auto slash = id.rfind('/');
    return slash == std::string::npos ? id : id.substr(slash + 1);
}

std::string surveyId(const std::string& id) {
    // "^/api/.*/" needs a "/" after the "/api/" prefix.
    static const std::string prefix = "/api/";
    const auto slash = id.rfind('/');
    // The search from position 0 is a test for the prefix. In "/api/surveys/7" the last slash is
    // at 12, past the prefix, and "7" is left; in "/api/7" it is at 4, inside the prefix of 5
    // characters, so the text comes back whole.
    if (id.rfind(prefix, 0) != 0 || slash == std::string::npos || slash < prefix.size()) {
        return id;
    }
    return id.substr(slash + 1);
}

Json events(const DownloadScope& scope) {
    Json criteria{{"zoneEvents.zone", scope.zoneId}};
    addPeriodKeys(criteria, scope, "shows.");
    addEventFilter(criteria, scope, "id[]");
    criteria["groups[]"] = Json::array({"event:read:stats", "event:read:zone_events"});
    return criteria;
}

Json zoneEvents(const DownloadScope& scope) {
    Json criteria = Json::object();
    addEventFilter(criteria, scope, "event[]");
    criteria["zone"] = bareId(scope.zoneId);
    return criteria;
}

Json shows(const DownloadScope& scope) {
    return showBound(scope, "", "event.zoneEvents.zone", "event.zoneEvents.isExternalCheck");
}

Json zoneRules(const DownloadScope& scope) {
    Json criteria = Json::object();
    addEventFilter(criteria, scope, "zoneEvent.event[]");
    // By show only the period is dropped here; the event filter above stays.
    if (!scope.byShow) {
        addPeriodKeys(criteria, scope, "zoneEvent.event.shows.");
    }
    // The only filter the server matches on the zone's full identifier.
    criteria["zoneEvent.zone"] = scope.zoneId;
    criteria["zoneEvent.isExternalCheck"] = false;
    return criteria;
}

Json tickets(const DownloadScope& scope) {
    return showBound(scope, "show", "show.event.zoneEvents.zone", "show.event.zoneEvents.isExternalCheck");
}

Json barcodeAudits(const DownloadScope& scope) {
    Json criteria =
        showBound(scope, "ticket.show", "zoneRule.zoneEvent.zone", "zoneRule.zoneEvent.isExternalCheck");
    criteria["groups[]"] = Json::array({"barcode_audit:gate,barcode_audit:survey"});
    return criteria;
}

Json zonePrices(const DownloadScope& scope) {
    return Json{{"zone", bareId(scope.zoneId)}};
}

// The prices of the tickets' shows: the tickets' own filters.
Json prices(const DownloadScope& scope) {
    return tickets(scope);
}

Json surveys(const std::vector<std::string>& surveyIds) {
    Json list = Json::array();
    for (const std::string& id : surveyIds) {
        list.push_back(surveyId(id));
    }
    return Json{{"id[]", list}};
}

Json partners() {
    return Json::object();
}

Json gatePrices(const DownloadScope& scope) {
    return Json{{"zone[]", Json::array({bareId(scope.zoneId)})}};
}

} // namespace quorvel::download_criteria
