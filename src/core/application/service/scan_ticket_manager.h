#pragma once

#include "core/application/service/scan_settings.h"
#include "core/domain/enum/result_display_status.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// What the status decision asks of the caller: the rule that admits the ticket (or the caller's index in an
// early refusal, possibly none), whether to stamp at once, and with which stamp type (possibly none).
struct StatusCheckResult {
    std::optional<std::int64_t> idxZoneRule;
    bool needToStamp = false;
    std::optional<std::int64_t> auditType;
};

// The scan's decision on one ticket, and the lookups that find the ticket of a barcode: in the local
// database, online, or through the server's own verification. One instance per scan screen: it remembers the
// entries the server's verification admitted during the screen's life.
class ScanTicketManager {
public:
    struct Repositories {
        std::shared_ptr<TicketRepositoryInterface> tickets;
        std::shared_ptr<ZoneRuleRepositoryInterface> zoneRules;
        std::shared_ptr<ShowRepositoryInterface> shows;
        std::shared_ptr<BarcodeAuditRepositoryInterface> barcodeAudits;
        std::shared_ptr<BarcodeRepositoryInterface> barcodes;
        std::shared_ptr<ZonePriceRepositoryInterface> zonePrices;
        std::shared_ptr<GatePriceRepositoryInterface> gatePrices;
        std::shared_ptr<TicketByBarcodeRepositoryInterface> ticketsByBarcode; // server
        std::shared_ptr<ExternalScanRepositoryInterface> externalScan;        // server
    };

    // The most entries the external session keeps per barcode.
    static constexpr std::size_t maxSessionStamps = 50;

    ScanTicketManager(Repositories repositories, std::shared_ptr<const ScanSettings> settings,
                      std::shared_ptr<const Clock> clock);

    // The decision: sets the ticket's status (in place), picks the rule and says whether and how to stamp.
    StatusCheckResult statusChecker(Ticket& ticket, const Gate* gate,
                                    std::optional<std::int64_t> auditType = std::nullopt,
                                    std::optional<std::int64_t> idxZoneRuleChosen = std::nullopt,
                                    std::optional<bool> needToStamp = std::nullopt) const;
    ResultDisplayStatus getResultDisplay(const Ticket& ticket) const;
    // The agent may force an entry on a rule of his choice.
    bool isZoneRuleChoiceEnabled() const;
    // Recomputes the ticket's and each rule's passage counters from its stamps.
    static Ticket& calculatePassCount(Ticket& ticket);
    // The ticket may not enter through this gate; an IRI and its bare id name the same gate.
    static bool isGateExcluded(const Ticket& ticket, const std::string& gateId);

    // Local lookups. Database failures reach the caller.
    QCoro::Task<std::vector<Ticket>> getTicketsFromBarcode(std::string barcode);
    QCoro::Task<std::optional<Ticket>> getFullTicketById(std::string id);
    QCoro::Task<std::optional<Ticket>> getLiteTicketById(std::string id);
    QCoro::Task<Ticket> resolveLocalSubscriptionForControl(Ticket ticket);
    Ticket selectSoonestValidSubscription(const Ticket& ticket, const std::vector<Ticket>& tickets) const;
    // The synchronised entries of the ticket that a mark-down may cancel, each given the ticket's rule.
    BarcodeAuditList getMarkableDownBarcodeAuditList(const Ticket& ticket) const;

    // Server checks. Neither ever throws: a failure ends in the tickets gathered so far.
    bool isBarcodeNeedToVerifyExternally(const std::string& barcode) const;
    QCoro::Task<std::vector<Ticket>> getTicketWithApiFromBarcode(std::string barcode,
                                                                 std::vector<Event> events, Zone zone);
    QCoro::Task<std::vector<Ticket>> verifyExternally(std::string agent, std::string barcode,
                                                      std::string deviceId, std::string mode,
                                                      std::string zoneId);
    // Remembers an entry the verification admitted, so the next check of the barcode counts it.
    void recordExternalScanSession(const std::string& barcode, const Ticket& ticket,
                                   const std::string& zoneId, std::int64_t idxZoneRuleChosen);

private:
    // Keeps of a server ticket what concerns the current zone; none when nothing does.
    QCoro::Task<std::optional<Ticket>> _keepZoneOfOnlineTicket(Ticket ticket, const std::string& barcode,
                                                               const std::vector<Event>& events,
                                                               const Zone& zone);
    QCoro::Task<> _applyLocalPrices(Ticket& ticket);
    void _enrichExternalScanTicket(Ticket& ticket, const std::string& zoneId,
                                   const std::string& barcode) const;
    void _mergeSessionExternalAudits(Ticket& ticket, const std::string& barcode) const;
    void _linkExternalAuditsToZoneRules(Ticket& ticket, const std::string& zoneId) const;
    static void _normalizeExternalBarcodeAudits(Ticket& ticket);
    DateTime now() const;

    Repositories _repositories;
    std::shared_ptr<const ScanSettings> _settings;
    std::shared_ptr<const Clock> _clock;
    // Barcode -> entries admitted by the verification during this screen, newest first.
    std::map<std::string, BarcodeAuditList> _externalSession;
};

} // namespace quorvel
