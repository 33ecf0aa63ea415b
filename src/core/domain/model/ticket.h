#pragma once

#include "core/domain/json/record_json.h"
#include "core/domain/model/model_fwd.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// One admission with everything the scan decides on. Nested tickets (in barcodes, seats, persons, the old and
// new ticket) are whole tickets, often holding only an id.
struct Ticket {
    std::string id;
    EventPtr event;
    ShowPtr show;
    std::optional<std::string> showIri;
    PartnerPtr partner;
    std::optional<std::string> partnerIri;
    OwnerPtr owner;
    HolderPtr holder;
    std::optional<SeatList> seats;
    std::optional<BarcodeList> barcodes;
    BarcodePtr barcodeRead;
    std::optional<ChangeEventList> changeEvents;
    std::optional<std::int64_t> status;
    std::optional<DateTime> purchasedAt;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;
    std::optional<DateTime> maxValidityStartAt;
    std::optional<DateTime> validityStartAt;
    std::optional<DateTime> validityEndAt;
    std::optional<BarcodeAuditList> barcodeAudits;
    std::optional<ZoneRuleList> zoneRules;
    std::optional<std::vector<std::int64_t>> idxZoneRulesWithRemainingPass;
    std::optional<std::int64_t> passCount;
    std::optional<std::int64_t> passRemaining;
    std::optional<bool> isPriceExcluded;
    std::optional<bool> isInsuranceRefund;
    std::optional<DateTime> insuranceRefundAt;
    std::optional<std::vector<std::string>> gatesIdExcluded;
    TicketPtr sellTicketObject;
    TicketPtr newTicketObject;
    std::optional<std::string> sellTicket;
    std::optional<std::string> newTicket;
    std::optional<bool> isPriceProofRequired;
    std::optional<std::string> priceProofDescriptions;
    std::optional<bool> isExternal;
    // Read from the map after construction: absent keys give none, a ticket built in code false and 0.
    std::optional<bool> isScanExternal = false;
    std::optional<SurveyZoneList> surveyZones;
    std::optional<std::string> subImage;
    std::optional<std::string> subNumber;
    std::optional<std::int64_t> warningPassages = 0;
    std::optional<std::int64_t> scanBarcodeAuditSource;

    static Ticket fromJson(Json map);
    static Ticket read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return updatedAt ? updatedAt : createdAt; }

    // The placeholder the external check returns when the server gives no ticket.
    static Ticket empty();
};

// One barcode of a ticket; status 1 marks a cancelled barcode.
struct Barcode {
    std::string id;
    TicketPtr ticket;
    std::optional<std::string> value;
    std::optional<std::int64_t> type;
    std::optional<std::int64_t> status;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;

    static Barcode fromJson(Json map);
    static Barcode read(Json map);
    Json toJson() const;
};

// One change of a ticket.
struct ChangeEvent {
    std::string id;
    TicketPtr ticket;
    std::optional<std::int64_t> type;
    std::optional<std::string> oldValue;
    std::optional<DateTime> createdAt;

    static ChangeEvent fromJson(Json map) { return read(std::move(map)); }
    static ChangeEvent read(Json map);
    Json toJson() const;
};

// The fields that the person admitted and the buyer share.
struct PersonFields {
    std::string id;
    TicketPtr ticket;
    std::optional<std::string> firstname;
    std::optional<std::string> lastname;
    std::optional<std::string> email;

    Json toJson() const;

protected:
    void readFields(Json& map, std::string_view record);
};

// The person admitted.
struct Holder : PersonFields {
    static Holder fromJson(Json map) { return read(std::move(map)); }
    static Holder read(Json map);
};

// The buyer.
struct Owner : PersonFields {
    static Owner fromJson(Json map) { return read(std::move(map)); }
    static Owner read(Json map);
};

// One seat of a ticket.
struct Seat {
    std::string id;
    TicketPtr ticket;
    PricePtr price;
    std::optional<std::string> priceIri;
    std::optional<std::string> number;
    std::optional<std::string> row;
    std::optional<std::string> block;
    std::optional<std::string> door;

    static Seat fromJson(Json map);
    static Seat read(Json map);
    Json toJson() const;
};

// The sales partner.
struct Partner {
    std::string id;
    std::optional<std::string> name;

    static Partner fromJson(Json map);
    static Partner read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return std::nullopt; }
};

} // namespace quorvel
