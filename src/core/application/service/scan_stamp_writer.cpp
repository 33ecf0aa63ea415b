/*
 * Saves the stamps of a scan, then brings the counter, the ticket on display and the agent's
 * signals into line with what was saved. stamp() reads the scan's data through _road, has
 * ScanStamp build the batch and passes it to write(), which stores it and answers with a bool.
 * Another scan can take over the state in _road during the write, so stamp() notes the scan id
 * first and compares it afterwards. Both coroutines also test that the writer still exists before
 * using its members again.
 */
#include "core/application/service/scan_stamp_writer.h"

#include "core/application/service/scan_road.h"
#include "core/application/service/scan_stamp.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"

#include <QPointer>

#include <memory>

namespace quorvel {

// Expects at least one stamp, because the failure path names batch.front(). Only a std::exception
// is turned into false; batch is the coroutine's own copy and stays readable after the await.
QCoro::Task<bool> ScanStampWriter::write(std::vector<BarcodeAudit> batch) {
    QPointer<ScanStampWriter> self(this);
    auto stamps = _road.services.stamps;
    try {
        auto writing = stamps->insertOrUpdateAll(batch);
        co_await writing;
    } catch (const std::exception& error) {
        log::e("ScanTicketsScreen - _stampTicket error : the stamp of " + batch.front().barcode.value_or("") +
                   " could not be saved",
               error.what());
        if (self) {
            _road.display.showWarning(ScanWarning::stampWriteFailed, batch.front().barcode.value_or(""));
        }
        co_return false;
    }
    co_return true;
}

// True means saved, even when the writer is gone or another scan is shown by then. The zone rule,
// the survey answer and the ticket are read from the state at the call, so callers set them first.
QCoro::Task<bool> ScanStampWriter::stamp(std::int64_t type, BarcodeAuditPtr linked) {
    QPointer<ScanStampWriter> self(this);
    auto settings = _road.services.settings;
    _road.clearManualBarcode();
    // The stamp is this scan's, whatever is on display when its write completes.
    const ScanId scan = _road.state.scanId;
    ScanStampContext context;
    // A pointer into the state, to be read only before the await below, since the ticket may be
    // replaced while the write runs.
    context.ticket = _road.state.currentTicket ? &*_road.state.currentTicket : nullptr;
    context.idxZoneRuleChosen = _road.state.zoneRuleChosen;
    context.device = _road.setup.device;
    context.barcode = _road.state.barcode;
    context.agent = settings->agent();
    context.gate = _road.setup.gate;
    context.zone = std::make_shared<Zone>(_road.setup.zone);
    context.surveyOption = _road.state.surveyOptionChosen;
    context.now = DateTime::now(*_road.services.clock);
    const auto batch = ScanStamp::batch(context, type, linked);
    // Committed before anything is shown or counted: a stamp on display is a stamp on disk.
    auto writing = write(batch);
    const bool written = co_await writing;
    if (!self) {
        co_return written;
    }
    if (!written) {
        if (_road.isCurrent(scan)) {
            _road.state.isAutoStamped = false;
            _road.show();
        }
        co_return false;
    }
    if (type == BarcodeAuditType::surveyAnswer && context.surveyOption) {
        // The callback may be unset, in which case a saved answer triggers nothing further.
        if (_onSurveyAnswerSaved) {
            _onSurveyAnswerSaved();
        }
    }
    // The counter counts the device's entries, whichever scan is on display.
    const auto counted = ScanStamp::countedManualCounter(settings->scanManualCounter(), type);
    if (counted != settings->scanManualCounter()) {
        settings->setScanManualCounter(counted);
    }
    _road.state.manualCounter = settings->scanManualCounter();
    if (!_road.isCurrent(scan)) {
        log::i("ScanTicketsScreen - the stamp of " + context.barcode +
               " is saved; another scan is on display and keeps its own result");
        _road.show();
        co_return true;
    }
    if (!_road.state.currentTicket) {
        if (_road.state.surveyOptionChosen) {
            _road.state.resultDisplayStampStatusResult = ScanStamp::outcomeOf(type);
            _road.signal(ResultDisplayStatus::valid);
        } else {
            log::e(
                "ScanTicketsScreen - _stampTicket error : _currentTicket and _surveyOptionChosen are null");
        }
        _road.show();
        co_return true;
    }
    _road.state.resultDisplayStampStatusResult =
        ScanStamp::applyToTicket(*_road.state.currentTicket, batch, _road.state.zoneRuleChosen, linked);
    const auto verdict = _road.services.scanTicketManager->getResultDisplay(*_road.state.currentTicket);
    _road.show();
    _road.signal(verdict);
    if (_road.state.isOlderSubscription &&
        _road.state.resultDisplayStampStatusResult == ResultDisplayStampStatus::valid) {
        // Dropped before the message, so that a further stamp of the same ticket does not repeat
        // it.
        _road.state.isOlderSubscription = false;
        _road.display.tellOlderSubscriptionStamped();
    }
    co_return true;
}

} // namespace quorvel
