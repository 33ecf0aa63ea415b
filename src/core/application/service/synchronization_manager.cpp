/*
 * Uploads the waiting stamps and starts downloads from the criteria stored by earlier ones. All
 * six downloads go through synchronizeKind(). Tickets and stamps bring a lock, which stays taken
 * after that method returns and is freed by the stream listener or by a failed start; the other
 * four bring none. A kind without a stored cursor is not downloaded, only logged as an error.
 */
#include "core/application/service/synchronization_manager.h"

#include "core/platform/log.h"
#include "core/platform/type_name.h"

#include <stdexcept>

namespace quorvel {

namespace {

std::string flag(bool value) {
    return value ? "true" : "false";
}

} // namespace

// The upload lock is one object for the whole process, so several managers exclude each other's
// uploads, while the two download locks belong to this manager.
SynchronizationManager::SynchronizationManager(std::shared_ptr<TicketDownloader> tickets,
                                               std::shared_ptr<BarcodeAuditDownloader> barcodeAudits,
                                               std::shared_ptr<PartnerDownloader> partners,
                                               std::shared_ptr<PriceDownloader> prices,
                                               std::shared_ptr<ZonePriceDownloader> zonePrices,
                                               std::shared_ptr<GateDownloader> gates,
                                               std::shared_ptr<const Clock> clock)
    : _tickets(std::move(tickets)), _barcodeAudits(std::move(barcodeAudits)), _partners(std::move(partners)),
      _prices(std::move(prices)), _zonePrices(std::move(zonePrices)), _gates(std::move(gates)),
      _clock(std::move(clock)), _uploadLock(UploadLock::processWide()) {}

// The busy text stays empty because it is logged only when a lock is held, and these kinds have no
// lock.
SynchronizationManager::Messages SynchronizationManager::messagesFor(const std::string& kind) {
    return {"", "Synchronize " + kind + " done via stream", "Synchronize " + kind + " error",
            "Synchronize " + kind + " error (try catch) : "};
}

QCoro::Task<std::int64_t> SynchronizationManager::uploadBarcodeAudit() {
    // Throws std::bad_weak_ptr if no shared_ptr owns the manager.
    auto self = shared_from_this();
    log::i("SynchronizationManager.uploadBarcodeAudit() called");
    std::int64_t result = -1;
    log::i("Checking upload lock status:");
    log::i("   - Lock active: " + flag(_uploadLock.isActive()));
    log::i("   - Last lock time: " + _uploadLock.takenAt().toIso8601String());
    // Nothing is awaited between this check and take(), so no other coroutine on the same thread
    // can get in between and start a second upload.
    if (_uploadLock.isHeld(*_clock)) {
        log::w("Upload Barcode audits in progress... retry later ! ");
        log::i("SynchronizationManager.uploadBarcodeAudit() returning: " + std::to_string(result));
        co_return result;
    }
    _uploadLock.take(*_clock);
    // Freed however the upload ends, a failure included.
    OperationLock::Hold hold(_uploadLock);
    log::i("Acquired upload lock at: " + _uploadLock.takenAt().toIso8601String());

    log::i("Starting BarcodeAuditDownloader.upload()...");
    try {
        result = co_await _barcodeAudits->upload();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        log::e("Upload Barcode audits error (catch error) : " + errorText(error));
        log::e("   - Error type: " + errorTypeName(error));
        result = -1;
    }
    log::i("BarcodeAuditDownloader.upload() completed with result: " + std::to_string(result));
    // Freed here, ahead of the closing log lines, and not only when `hold` goes out of scope.
    hold.release();
    log::i("Released upload lock");
    log::i("SynchronizationManager.uploadBarcodeAudit() returning: " + std::to_string(result));
    co_return result;
}

QCoro::Task<std::int64_t> SynchronizationManager::synchronize() {
    auto self = shared_from_this();
    // The upload is awaited to its end before a download starts. Its result is only passed on: the
    // downloads start even after -1.
    const std::int64_t uploaded = co_await uploadBarcodeAudit();
    // Each takes its lock before this goes on; they run on by themselves.
    auto tickets = synchronizeKind(_tickets, _ticketLock,
                                   {"Syncronization Tickets in progress... retry later ! ",
                                    "Synchronize Tickets done via stream", "Synchronize Tickets error",
                                    "Synchronize Tickets error (try catch) : "});
    // A QCoro task begins running at the call and goes on until its first suspension, so the lock
    // is dealt with although nothing awaits the task.
    auto barcodeAudits =
        synchronizeKind(_barcodeAudits, _barcodeAuditLock,
                        {"Syncronization Barcode Audits in progress... retry later ! ",
                         "Synchronize Barcode Audits done Via Stream", "Synchronize Barcode Audits error",
                         "Synchronize Barcode Audits error (try catch) : "});
    co_return uploaded;
}

QCoro::Task<> SynchronizationManager::synchronizeOnce() {
    auto self = shared_from_this();
    // synchronizeKind() catches its own failures, so an error with one kind does not keep the next
    // from starting.
    co_await synchronizeKind(_partners, nullptr, messagesFor("Partners"));
    co_await synchronizeKind(_prices, nullptr, messagesFor("Prices"));
    co_await synchronizeKind(_zonePrices, nullptr, messagesFor("ZonePrices"));
    co_await synchronizeKind(_gates, nullptr, messagesFor("Gates"));
}

void SynchronizationManager::stop() {
    _tickets->cancelDownload();
    _barcodeAudits->cancelDownload();
}

// With a lock, a call made while it is held logs the busy text and returns without touching the
// downloader. A null lock skips that check, so nothing here then stops two starts of the same
// kind.
template <class Downloader>
QCoro::Task<> SynchronizationManager::synchronizeKind(std::shared_ptr<Downloader> downloader,
                                                      std::shared_ptr<OperationLock> lock,
                                                      Messages messages) {
    auto self = shared_from_this();
    if (lock) {
        if (lock->isHeld(*_clock)) {
            log::w(messages.busy);
            co_return;
        }
        lock->take(*_clock);
    }
    try {
        // One listener for the life of the downloader; it frees the lock when the download ends.
        if (!downloader->stream().hasListener()) {
            // The callbacks capture the lock and their texts by value and not `this`, so they stay
            // usable after the manager is gone.
            downloader->stream().listen(
                [lock, done = messages.done](const DownloadProgress& progress) {
                    // Other progress values leave the lock taken, as the download is still
                    // running.
                    if (progress.done == 1) {
                        if (lock) {
                            lock->release();
                        }
                        log::i(done);
                    }
                },
                [lock, failed = messages.failed](const DownloadFailure& failure) {
                    if (lock) {
                        lock->release();
                    }
                    log::e(failed, failure.message(), failure.stackTrace);
                });
        }
        const std::optional<Synchronization> cursor = co_await downloader->storedCursor();
        if (!cursor) {
            // Caught just below, so a missing cursor also frees the lock.
            throw std::runtime_error("No download of " + downloader->kind().entityType + " was ever started");
        }
        co_await downloader->download(cursor->criteria, false, false);
    } catch (...) {
        // After a failed start the stream may never report an end. Without this release the next
        // attempt would be turned away until the lock is 300 seconds old.
        if (lock) {
            lock->release();
        }
        log::e(messages.failedToStart + errorText(std::current_exception()));
    }
}

} // namespace quorvel
