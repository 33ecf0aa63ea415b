#pragma once

#include "core/application/scan/scan_session_display.h"
#include "core/domain/model/barcode_audit.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <string>

namespace quorvel {

class ScanStampWriter;
class ScanSurveyFlow;
class ScanRoad;

// The agent's actions on the ticket on display: the stamp button, the rule choice, the mark-down and the
// offline entry validation. Each names the scan whose ticket it was shown for; one that is no longer on
// display does nothing.
class ScanTicketActions : public QObject {
    Q_OBJECT
public:
    // `stampExternally`: the external check, recording the entry of the scan's barcode.
    using ExternalStamp = std::function<void(ScanId scan, const std::string& barcode)>;

    ScanTicketActions(ScanRoad& road, ScanStampWriter& writer, ScanSurveyFlow& surveyFlow,
                      ExternalStamp stampExternally)
        : _road(road), _writer(writer), _surveyFlow(surveyFlow),
          _stampExternally(std::move(stampExternally)) {}

    void onTapStampButton(ScanId scan);
    void onSelectZoneRule(ScanId scan, std::int64_t index, bool fromPopup);
    void onAcceptZoneRuleChoiceButton(ScanId scan);
    void onCancelZoneRuleChoiceButton(ScanId scan);
    void onZoneRuleConfirmationClosed(ScanId scan, bool accepted);
    QCoro::Task<> onTapMarkDown(ScanId scan);
    void onSelectMarkDownChoice(ScanId scan, BarcodeAuditPtr stamp);
    void onMarkDownAccepted(ScanId scan, BarcodeAuditPtr stamp);
    void onTapValidateOfflineEntry(ScanId scan);
    void resetManualCounter();

private:
    ScanRoad& _road;
    ScanStampWriter& _writer;
    ScanSurveyFlow& _surveyFlow;
    ExternalStamp _stampExternally;
};

} // namespace quorvel
