#pragma once

#include "core/application/downloader/downloaders.h"
#include "core/application/service/operation_lock.h"
#include "core/platform/clock.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace quorvel {

// Keeps the device in step with the server while it is in use: uploads the waiting stamps, downloads the
// tickets and stamps changed since the last download, and refreshes partners, prices, zone prices and
// gates, each with the criteria its last download stored. Create with std::make_shared: a call under way
// keeps its manager alive.
class SynchronizationManager : public std::enable_shared_from_this<SynchronizationManager> {
public:
    // A ticket or stamp download that never reported its end blocks the next one no longer than this.
    static constexpr std::chrono::seconds downloadLockAge{300};

    SynchronizationManager(std::shared_ptr<TicketDownloader> tickets,
                           std::shared_ptr<BarcodeAuditDownloader> barcodeAudits,
                           std::shared_ptr<PartnerDownloader> partners,
                           std::shared_ptr<PriceDownloader> prices,
                           std::shared_ptr<ZonePriceDownloader> zonePrices,
                           std::shared_ptr<GateDownloader> gates, std::shared_ptr<const Clock> clock);

    // Uploads the waiting stamps: the number of them the server did not accept, or -1 when an upload is
    // already under way in the process or the upload failed.
    QCoro::Task<std::int64_t> uploadBarcodeAudit();

    // Uploads, then starts the ticket and stamp downloads without waiting for them; the upload's result.
    QCoro::Task<std::int64_t> synchronize();

    // Starts the partner, price, zone-price and gate downloads, one after the other, without waiting for
    // the downloads themselves.
    QCoro::Task<> synchronizeOnce();

    // Cancels the ticket and stamp downloads. Their locks stay until they grow stale.
    void stop();

private:
    // What one kind of synchronisation logs.
    struct Messages {
        std::string busy;
        std::string done;
        std::string failed;
        std::string failedToStart;
    };
    // The messages of the four synchronisations without a lock.
    static Messages messagesFor(const std::string& kind);

    // Starts one download with the criteria of its stored cursor; `lock` may be null.
    template <class Downloader>
    QCoro::Task<> synchronizeKind(std::shared_ptr<Downloader> downloader, std::shared_ptr<OperationLock> lock,
                                  Messages messages);

    std::shared_ptr<TicketDownloader> _tickets;
    std::shared_ptr<BarcodeAuditDownloader> _barcodeAudits;
    std::shared_ptr<PartnerDownloader> _partners;
    std::shared_ptr<PriceDownloader> _prices;
    std::shared_ptr<ZonePriceDownloader> _zonePrices;
    std::shared_ptr<GateDownloader> _gates;
    std::shared_ptr<const Clock> _clock;
    UploadLock& _uploadLock;
    // Shared with the download streams' listeners, which may outlive the manager.
    std::shared_ptr<OperationLock> _ticketLock = std::make_shared<OperationLock>(downloadLockAge);
    std::shared_ptr<OperationLock> _barcodeAuditLock = std::make_shared<OperationLock>(downloadLockAge);
};

} // namespace quorvel
