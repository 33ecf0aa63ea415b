/*
 * Maps a status to its message in the given S, with no default label in the switch. The unknown
 * case leaves the switch for the final return, which also serves a value outside the enumeration,
 * so a text comes back either way.
 */
#include "ui/scan/survey_status_text.h"

namespace quorvel {

QString surveyStatusText(const S& s, SurveyStatusText text) {
    switch (text) {
    case SurveyStatusText::valid:
        return s.scanTicketStatusValid();
    case SurveyStatusText::surveyPending:
        return s.scanTicketStatusSurveyPending();
    case SurveyStatusText::proof:
        return s.scanTicketStatusProof();
    case SurveyStatusText::markedDown:
        return s.scanTicketStatusMarkedDown();
    case SurveyStatusText::canceled:
        return s.scanTicketStatusCanceled();
    case SurveyStatusText::notValid:
        return s.scanTicketStatusNotValid();
    case SurveyStatusText::allPassed:
        return s.scanTicketStatusAllPassed();
    case SurveyStatusText::unknown:
        break;
    }
    return s.scanTicketStatusUnknown();
}

} // namespace quorvel
