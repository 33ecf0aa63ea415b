/*
 * Stores the stamps of a scan and then brings the counter, the ticket and the signals in line with
 * what was stored. `stamp` gathers a context from the road, has `ScanStamp` build the batch and
 * waits for `write`, which turns a storage exception into a log line, a warning and a false
 * result. Because the screen may move on during that wait, everything after it is checked against
 * the scan id taken before.
 */
#include "core/application/scan/scan_stamp_writer.h"

#include "core/application/scan/scan_road.h"
#include "core/application/scan/scan_stamp.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"

#include <QPointer>

#include <memory>

namespace quorvel {

QCoro::Task<bool> ScanStampWriter::write(std::vector<BarcodeAudit> batch) {
    // The writer may be destroyed while the write is suspended; `self` then reads null, and
    // `_road` must not be reached through it.
    QPointer<ScanStampWriter> self(this);
    auto stamps = _road.services().stamps;
    try {
        auto writing = stamps->insertOrUpdateAll(batch);
        co_await writing;
    } catch (const std::exception& error) {
        log::e("ScanTicketsScreen - _stampTicket error : the stamp of " + batch.front().barcode.value_or("") +
                   " could not be saved",
               error.what());
        if (self) {
            _road.display().showWarning(ScanWarning::stampWriteFailed, batch.front().barcode.value_or(""));
        }
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ScanStampWriter::stamp(std::int64_t type, BarcodeAuditPtr linked) {
    QPointer<ScanStampWriter> self(this);
    auto settings = _road.services().settings;
    _road.stampStarted();
    // The stamp is this scan's, whatever is on display when its write completes.
    const Scan& shown = _road.scan();
    const ScanId scan = shown.scanId;
    ScanStampContext context;
    // Points into the current scan, which a new scan replaces. It is read by `ScanStamp::batch`
    // before the wait and must not be used after it.
    context.ticket = shown.currentTicket ? &*shown.currentTicket : nullptr;
    context.idxZoneRuleChosen = shown.zoneRuleChosen;
    context.device = _road.setup().device;
    context.barcode = shown.barcode;
    context.agent = settings->agent();
    context.gate = _road.setup().gate;
    context.zone = std::make_shared<Zone>(_road.setup().zone);
    context.surveyOption = shown.surveyOptionChosen;
    context.now = DateTime::now(*_road.services().clock);
    const auto batch = ScanStamp::batch(context, type, linked);
    // Committed before anything is shown or counted: a stamp on display is a stamp on disk.
    auto writing = write(batch);
    const bool written = co_await writing;
    if (!self) {
        co_return written;
    }
    // `write` has already warned the agent; only a scan still on display has its state put back.
    if (!written) {
        if (_road.isCurrent(scan)) {
            _road.stampFailed();
            _road.show();
        }
        co_return false;
    }
    // Comes before the check of the current scan, so a saved answer is reported even when another
    // scan has taken the screen.
    if (type == BarcodeAuditType::surveyAnswer && context.surveyOption) {
        if (_onSurveyAnswerSaved) {
            _onSurveyAnswerSaved();
        }
    }
    // The counter counts the device's entries, whichever scan is on display.
    const auto counted = ScanStamp::countedManualCounter(settings->scanManualCounter(), type);
    // Refusals, and counts already at a bound, give the same number and skip the settings write.
    if (counted != settings->scanManualCounter()) {
        settings->setScanManualCounter(counted);
    }
    _road.manualCounterRead();
    if (!_road.isCurrent(scan)) {
        log::i("ScanTicketsScreen - the stamp of " + context.barcode +
               " is saved; another scan is on display and keeps its own result");
        _road.show();
        co_return true;
    }
    // With no ticket there are no passages to update: only a survey answer has a result to show.
    if (!_road.scan().currentTicket) {
        if (_road.scan().surveyOptionChosen) {
            _road.answerStamped(type);
            _road.hear(ScanCue::stamped);
        } else {
            log::e(
                "ScanTicketsScreen - _stampTicket error : _currentTicket and _surveyOptionChosen are null");
        }
        _road.show();
        co_return true;
    }
    // The state takes the stamp first, then is shown, then signalled, so the signal follows the
    // new result.
    _road.ticketStamped(batch, linked);
    _road.show();
    _road.hear(ScanCue::stamped);
    if (_road.olderSubscriptionToTell()) {
        _road.display().ticketQuestions().tellOlderSubscriptionStamped();
    }
    co_return true;
}

} // namespace quorvel
