#pragma once

#include "core/application/service/survey_log_entry.h"
#include "core/domain/model/survey.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quorvel {

// What the survey panel and the survey log of the scan screen show: the zone's surveys, or the one survey a
// ticket waits for, and the answers recorded lately. Each change bumps the version the screen redraws on.
class ScanSurveyViews {
public:
    // The zone's own surveys, shown when no ticket's survey takes their place.
    void setZoneSurveys(SurveyZoneList surveys) { _zoneSurveys = std::move(surveys); }
    const SurveyZoneList& zoneSurveys() const { return _zoneSurveys; }

    void show(SurveyZoneList surveys) {
        _shown = std::move(surveys);
        ++_version;
    }
    void showZoneSurveys() { show(_zoneSurveys); }
    const SurveyZoneList& shown() const { return _shown; }

    void setLog(std::vector<SurveyLogEntry> entries) {
        _log = std::move(entries);
        ++_version;
    }
    const std::vector<SurveyLogEntry>& log() const { return _log; }

    std::uint64_t version() const { return _version; }

private:
    SurveyZoneList _zoneSurveys;
    SurveyZoneList _shown;
    std::vector<SurveyLogEntry> _log;
    std::uint64_t _version = 0;
};

} // namespace quorvel
