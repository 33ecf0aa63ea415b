#pragma once

#include "core/domain/enum/blocking_survey_mode.h"
#include "core/domain/model/survey.h"

#include <optional>
#include <string>

namespace quorvel {

// What the analysis of one ticket found: a survey to answer before the entry (blocking), one that may be
// answered (optional), or none.
class SurveyAnalysisResult {
public:
    // `ticketId`: the ticket the survey was raised for; a waiting survey belongs to that ticket only.
    static SurveyAnalysisResult blocking(SurveyPtr survey, std::string mode, std::string ticketId = {}) {
        return {BlockingSurveyMode::complete, std::move(survey), std::move(mode), true, std::move(ticketId)};
    }
    static SurveyAnalysisResult optional(SurveyPtr survey, std::string mode, std::string ticketId = {}) {
        return {BlockingSurveyMode::optional, std::move(survey), std::move(mode), false, std::move(ticketId)};
    }
    static SurveyAnalysisResult none() {
        return {BlockingSurveyMode::none, nullptr, std::nullopt, false, {}};
    }

    BlockingSurveyMode blockingMode() const { return _blockingMode; }
    const SurveyPtr& survey() const { return _survey; }
    const std::optional<std::string>& surveyMode() const { return _surveyMode; }
    bool isBlocking() const { return _isBlocking; }
    const std::string& ticketId() const { return _ticketId; }

private:
    SurveyAnalysisResult(BlockingSurveyMode blockingMode, SurveyPtr survey, std::optional<std::string> mode,
                         bool isBlocking, std::string ticketId)
        : _blockingMode(blockingMode), _survey(std::move(survey)), _surveyMode(std::move(mode)),
          _isBlocking(isBlocking), _ticketId(std::move(ticketId)) {}

    BlockingSurveyMode _blockingMode;
    SurveyPtr _survey;
    std::optional<std::string> _surveyMode;
    bool _isBlocking;
    std::string _ticketId;
};

} // namespace quorvel
