#pragma once

#include "core/domain/model/barcode_audit.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace quorvel {

class ScanRoad;

// Writes the stamps of the scan on display: committed before anything is shown or counted, so that a stamp
// on display is a stamp on disk; then applied to the ticket shown, counted and signalled. A stamp whose write
// completes after another scan took the screen stays written and changes nothing on display.
class ScanStampWriter : public QObject {
    Q_OBJECT
public:
    explicit ScanStampWriter(ScanRoad& road) : _road(road) {}

    // Called once a survey answer of its own is saved: the survey log reads it.
    void setOnSurveyAnswerSaved(std::function<void()> saved) { _onSurveyAnswerSaved = std::move(saved); }

    // The stamp of `type` for the scan on display (`linked`: the entry a mark-down cancels); completes with
    // whether it was saved.
    QCoro::Task<bool> stamp(std::int64_t type, BarcodeAuditPtr linked = nullptr);
    // Commits stamps as they are; a failure is logged and told to the agent.
    QCoro::Task<bool> write(std::vector<BarcodeAudit> batch);

private:
    ScanRoad& _road;
    std::function<void()> _onSurveyAnswerSaved;
};

} // namespace quorvel
