#pragma once

#include "core/application/service/survey_analysis_result.h"
#include "core/domain/enum/result_display_status.h"
#include "core/domain/enum/survey_action_type.h"
#include "core/domain/enum/survey_status_text.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/repository/repository_interfaces.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quorvel {

class ScanTicketManager;

// Decides, for one ticket, whether a survey holds its entry, what an answer does and what the result panel
// shows meanwhile. No state of its own: status changes are made on the ticket the caller holds.
class SurveyManager {
public:
    explicit SurveyManager(std::shared_ptr<SurveyRepositoryInterface> surveys);

    // Never throws: a survey that cannot be read never holds a ticket back.
    QCoro::Task<SurveyAnalysisResult> analyzeTicketSurvey(Ticket ticket);
    static SurveyActionType getSurveyActionType(const SurveyOption& option);
    static bool validateSurveyOption(const Survey& survey, const SurveyOption& option);

    // An answer admits only a ticket the decision did not refuse: a refused one keeps its status.
    static void handlePostSurveyTransition(Ticket* ticket, const std::function<void()>& clear,
                                           const std::function<void(const SurveyZoneList&)>& display,
                                           const SurveyZoneList& list,
                                           const ScanTicketManager& scanTicketManager);
    static void forceTicketStatusAfterSurvey(Ticket* ticket, const ScanTicketManager& scanTicketManager);

    static SurveyZone convertSurveyToSurveyZone(SurveyPtr survey, std::string mode);
    static ResultDisplayStatus getTicketDisplayStatus(const Ticket* ticket, const SurveyOption* option,
                                                      const ScanTicketManager& scanTicketManager);
    // Which status title to show; the screen reads its text from the message table.
    static SurveyStatusText getStatusText(const Ticket* ticket, const SurveyOption* option,
                                          bool surveyPending);

private:
    QCoro::Task<SurveyAnalysisResult> _analyze(const Ticket& ticket);

    std::shared_ptr<SurveyRepositoryInterface> _surveys;
};

} // namespace quorvel
