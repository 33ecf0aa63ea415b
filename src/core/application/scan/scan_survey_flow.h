#pragma once

#include "core/application/scan/scan_session_display.h"
#include "core/application/service/survey_log_entry.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class ScanDecider;
class ScanRoad;
class ScanStampWriter;
class SurveyHistoryLoader;
struct ScanStampDecision;

// The surveys of the scan road: an entry held until its ticket's blocking survey is answered, answers
// recorded with a ticket or alone, and what the survey panel and log show.
class ScanSurveyFlow : public QObject {
    Q_OBJECT
public:
    ScanSurveyFlow(ScanRoad& road, ScanStampWriter& writer, const ScanDecider& decider);
    ~ScanSurveyFlow() override;

    // The entry of the ticket on display, once its survey is read: held by a blocking survey, else written.
    void stampWithSurveyCheck(std::int64_t type);
    // The stamp a decision asks for: held while a survey waits, written at once for a refusal, else an entry
    // written once its survey is read.
    void stampDecided(const ScanStampDecision& decision);
    // Another ticket (or none) took the screen: a survey waiting for the one before ends unanswered, and the
    // agent is told its entry was not recorded.
    void dropSurveyOfReplacedTicket();

    void onOptionTouch();
    // Returns whether the answer is to be decided now (an answer to a blocking survey, or one refused, is
    // not).
    bool onOptionSelected(const SurveyOption& option);

    void showSurveys(const SurveyZoneList& list);
    QCoro::Task<> loadLog();
    bool isHighlighted() const;
    std::optional<SurveyLogEntry> pendingLogEntry() const;
    bool isPhysicalReturnEnabled() const { return _isSurveyPhysicalReturnEnabled; }

private:
    QCoro::Task<> _stampWithSurveyCheck(ScanId scan, std::int64_t type);
    QCoro::Task<bool> _checkAndHandleBlockingSurvey(ScanId scan, Ticket ticket, std::string barcode);
    QCoro::Task<> _handleBlockingSurveyResponse(SurveyOption option);
    QCoro::Task<> _handleCreateActionWithFlow(SurveyOption option);
    void _clearBlockingSurveyState();

    ScanRoad& _road;
    ScanStampWriter& _writer;
    const ScanDecider& _decider;
    std::shared_ptr<SurveyHistoryLoader> _surveyHistory;
    bool _isSurveyPhysicalReturnEnabled = false;
};

} // namespace quorvel
