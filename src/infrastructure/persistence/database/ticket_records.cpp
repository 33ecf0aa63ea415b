// The ticket operations over the domain records. Reads go through the record JSON of ticket_queries.cpp and
// the records' own readers, the instants taken straight from the rows; the page write builds its rows
// straight from the records.
#include "infrastructure/persistence/database/my_database.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "infrastructure/persistence/database/record_json_shapes.h"
#include "infrastructure/persistence/database/tables.h"

#include <set>

namespace quorvel {

namespace {

// A part that a list holds; a list built in code may hold an empty place, which no row can be made of.
template <class T> const T& part(const std::shared_ptr<T>& pointer, const std::string& table) {
    if (!pointer) {
        throw db::RowReadError(table + ": a part of a ticket is missing");
    }
    return *pointer;
}

template <class T> const std::vector<T>& listOrEmpty(const std::optional<std::vector<T>>& list) {
    static const std::vector<T> none;
    return list ? *list : none;
}

// The batches refer to the records' texts: a missing one is this lasting empty text.
const std::string& textOrEmpty(const std::optional<std::string>& text) {
    static const std::string empty;
    return text ? *text : empty;
}

void appendTicket(db::RowBatch& batch, const Ticket& ticket) {
    static const db::RowLayout layout(db::tables::tickets(),
                                      {"id", "show", "partner", "status", "purchasedAt", "maxValidityStartAt",
                                       "validityStartAt", "validityEndAt", "subImage", "subNumber",
                                       "isInsuranceRefund", "insuranceRefundAt", "sellTicket", "newTicket"});
    layout.append(batch, ticket.id, textOrEmpty(ticket.showIri), textOrEmpty(ticket.partnerIri),
                  ticket.status, db::wholeMillis(ticket.purchasedAt), ticket.maxValidityStartAt,
                  ticket.validityStartAt, ticket.validityEndAt, ticket.subImage, ticket.subNumber,
                  ticket.isInsuranceRefund, ticket.insuranceRefundAt, ticket.sellTicket, ticket.newTicket);
}

void appendBarcode(db::RowBatch& batch, const Barcode& barcode, const std::string& ticketId) {
    static const db::RowLayout layout(db::tables::barcodes(),
                                      {"id", "ticket", "value", "type", "createdAt", "updatedAt", "status"});
    layout.append(batch, barcode.id, ticketId, barcode.value, barcode.type, barcode.createdAt,
                  barcode.updatedAt, barcode.status);
}

void appendChangeEvent(db::RowBatch& batch, const ChangeEvent& changeEvent, const std::string& ticketId) {
    static const db::RowLayout layout(db::tables::changeEvents(),
                                      {"id", "ticket", "type", "oldValue", "createdAt"});
    layout.append(batch, changeEvent.id, ticketId, changeEvent.type, changeEvent.oldValue,
                  changeEvent.createdAt);
}

// Missing price, number, row, block and door are stored as empty texts.
void appendSeat(db::RowBatch& batch, const Seat& seat, const std::string& ticketId) {
    static const db::RowLayout layout(db::tables::seats(),
                                      {"id", "ticket", "price", "number", "row", "block", "door"});
    layout.append(batch, seat.id, ticketId, textOrEmpty(seat.priceIri), textOrEmpty(seat.number),
                  textOrEmpty(seat.row), textOrEmpty(seat.block), textOrEmpty(seat.door));
}

// An owner (type 0) or holder (type 1).
void appendPerson(db::RowBatch& batch, const PersonFields& person, const std::string& ticketId,
                  std::int64_t type) {
    static const db::RowLayout layout(db::tables::users(),
                                      {"id", "type", "ticket", "firstname", "lastname", "email"});
    layout.append(batch, person.id, type, ticketId, person.firstname, person.lastname, person.email);
}

Ticket ticketOfRow(const db::Row& row) {
    return db::readWithInstants(db::shapes::ticketRecord(row, db::Instants::carried), row,
                                db::shapes::ticketInstants, &Ticket::fromJson);
}

// The parts read from `rows`, in their order, take the rows' instants.
template <class Part, std::size_t N>
void carryPartInstants(const std::optional<std::vector<std::shared_ptr<Part>>>& parts,
                       const std::vector<db::Row>& rows, const db::InstantField<Part> (&fields)[N]) {
    if (!parts) {
        return;
    }
    for (std::size_t i = 0; i < parts->size() && i < rows.size(); ++i) {
        db::carryInstants(*(*parts)[i], rows[i], fields);
    }
}

} // namespace

std::vector<Ticket> MyDatabase::findTickets(const std::optional<Json>& criteria,
                                            std::optional<std::int64_t> limit,
                                            std::optional<std::int64_t> offset) {
    std::vector<Ticket> list;
    for (const auto& row : ticketRows(criteria, limit, offset)) {
        list.push_back(ticketOfRow(row));
    }
    return list;
}

std::optional<Ticket> MyDatabase::findTicketById(const std::string& id) {
    auto reading = readTicket(id, db::Instants::carried);
    if (!reading) {
        return std::nullopt;
    }
    Ticket ticket = Ticket::fromJson(std::move(reading->map));
    db::carryInstants(ticket, reading->ticket, db::shapes::ticketInstants);
    if (ticket.show && reading->show) {
        db::carryInstants(*ticket.show, *reading->show, db::shapes::showInstants);
    }
    carryPartInstants(ticket.barcodes, reading->barcodes, db::shapes::barcodeInstants);
    carryPartInstants(ticket.changeEvents, reading->changeEvents, db::shapes::changeEventInstants);
    return ticket;
}

std::vector<Barcode> MyDatabase::findBarcodes(const std::optional<Json>& criteria,
                                              std::optional<std::int64_t> limit) {
    std::vector<Barcode> list;
    for (const auto& row : barcodeRows(criteria, limit)) {
        list.push_back(db::readWithInstants(db::shapes::barcodeRecord(row, db::Instants::carried), row,
                                            db::shapes::barcodeInstants, &Barcode::read));
    }
    return list;
}

std::vector<Ticket> MyDatabase::searchTickets(const std::optional<Json>& criteria, const std::string& text) {
    std::vector<Ticket> list;
    for (const auto& row : searchedTicketRows(criteria, text)) {
        list.push_back(ticketOfRow(row));
    }
    return list;
}

void MyDatabase::insertOrUpdateAllTickets(const std::vector<Ticket>& list) {
    // The rows refer straight to the records' values: a page of tickets is neither copied nor turned into
    // JSON on its way in, and every row is verified before anything is written.
    db::RowBatch ticketRows(tickets()), showRows(shows()), barcodeRows(barcodes()),
        changeEventRows(changeEvents()), seatRows(seats()), personRows(users());
    // Each batch's places in one allocation, instead of regrowing (and moving) them row after row.
    std::size_t barcodeCount = 0, changeEventCount = 0, seatCount = 0, personCount = 0;
    for (const auto& ticket : list) {
        barcodeCount += listOrEmpty(ticket.barcodes).size();
        changeEventCount += listOrEmpty(ticket.changeEvents).size();
        seatCount += listOrEmpty(ticket.seats).size();
        personCount += std::size_t(bool(ticket.owner)) + std::size_t(bool(ticket.holder));
    }
    ticketRows.reserve(list.size());
    barcodeRows.reserve(barcodeCount);
    changeEventRows.reserve(changeEventCount);
    seatRows.reserve(seatCount);
    personRows.reserve(personCount);
    std::set<std::string_view> showIds;
    for (const auto& ticket : list) {
        appendTicket(ticketRows, ticket);
        if (ticket.show && showIds.insert(ticket.show->id).second) {
            db::shapes::appendShowRow(showRows, *ticket.show);
        }
        for (const auto& barcode : listOrEmpty(ticket.barcodes)) {
            appendBarcode(barcodeRows, part(barcode, "Barcode"), ticket.id);
        }
        for (const auto& changeEvent : listOrEmpty(ticket.changeEvents)) {
            appendChangeEvent(changeEventRows, part(changeEvent, "ChangeEvent"), ticket.id);
        }
        for (const auto& seat : listOrEmpty(ticket.seats)) {
            appendSeat(seatRows, part(seat, "Seat"), ticket.id);
        }
        if (ticket.owner) {
            appendPerson(personRows, *ticket.owner, ticket.id, 0);
        }
    }
    // Holders after every owner, in one batch with them: fewer statements to write the same rows.
    for (const auto& ticket : list) {
        if (ticket.holder) {
            appendPerson(personRows, *ticket.holder, ticket.id, 1);
        }
    }
    // The whole page in one transaction: a download never reports success with parts missing. Its sync waits
    // for the end of the download, which makes the pages durable before its cursor moves.
    write({ticketRows, showRows, barcodeRows, changeEventRows, seatRows, personRows}, true, Sync::deferred);
}

void MyDatabase::insertOrUpdateAllTicketsJson(const std::vector<Json>& maps) {
    std::vector<Ticket> list;
    list.reserve(maps.size());
    for (const auto& map : maps) {
        list.push_back(Ticket::read(map));
    }
    insertOrUpdateAllTickets(list);
}

void MyDatabase::insertOrUpdateAllPartners(const std::vector<Partner>& list) {
    std::vector<db::Row> rows;
    for (const auto& partner : list) {
        rows.push_back(db::Row::fromJson(partners().schema(), partner.toJson()));
    }
    upsertAll(partners(), rows);
}

} // namespace quorvel
