/*
 * Gives each record a forward declaration, a shared pointer alias and a list alias, so headers can
 * refer to records without including their definitions. This is what lets Event hold zone events
 * while ZoneEvent holds an event. Code that creates a record or reads its members still needs the
 * defining header.
 */
#pragma once

// Every record of the domain, declared once: records that nest each other hold shared pointers to these.

#include <memory>
#include <vector>

namespace quorvel {

// QUORVEL_DECLARE_RECORD(Ticket) yields Ticket, TicketPtr and TicketList, the last a vector of
// pointers, so copying a list shares its records.
#define QUORVEL_DECLARE_RECORD(Name)                                                                         \
    struct Name;                                                                                             \
    using Name##Ptr = std::shared_ptr<Name>;                                                                 \
    using Name##List = std::vector<Name##Ptr>;

// A new record needs a line here before its aliases can be used.
QUORVEL_DECLARE_RECORD(Ticket)
QUORVEL_DECLARE_RECORD(Barcode)
QUORVEL_DECLARE_RECORD(ChangeEvent)
QUORVEL_DECLARE_RECORD(Holder)
QUORVEL_DECLARE_RECORD(Owner)
QUORVEL_DECLARE_RECORD(Seat)
QUORVEL_DECLARE_RECORD(Partner)
QUORVEL_DECLARE_RECORD(BarcodeAudit)
QUORVEL_DECLARE_RECORD(ZoneRule)
QUORVEL_DECLARE_RECORD(Show)
QUORVEL_DECLARE_RECORD(Event)
QUORVEL_DECLARE_RECORD(EventStats)
QUORVEL_DECLARE_RECORD(Venue)
QUORVEL_DECLARE_RECORD(Promoter)
QUORVEL_DECLARE_RECORD(Zone)
QUORVEL_DECLARE_RECORD(ZoneEvent)
QUORVEL_DECLARE_RECORD(Gate)
QUORVEL_DECLARE_RECORD(GatePrice)
QUORVEL_DECLARE_RECORD(ZonePrice)
QUORVEL_DECLARE_RECORD(Price)
QUORVEL_DECLARE_RECORD(AccessRight)
QUORVEL_DECLARE_RECORD(Survey)
QUORVEL_DECLARE_RECORD(SurveyOption)
QUORVEL_DECLARE_RECORD(SurveyOptionConfig)
QUORVEL_DECLARE_RECORD(SurveyZone)
QUORVEL_DECLARE_RECORD(User)
QUORVEL_DECLARE_RECORD(Token)
QUORVEL_DECLARE_RECORD(Device)

#undef QUORVEL_DECLARE_RECORD

} // namespace quorvel
