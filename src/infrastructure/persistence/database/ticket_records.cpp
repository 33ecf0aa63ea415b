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

template <class T> constexpr bool isOptional = false;
template <class T> constexpr bool isOptional<std::optional<T>> = true;

// Where the fields of one kind of row go in its table, looked up once. Values are given in the order of the
// fields; an empty optional leaves its field null (absent from the write).
class RowLayout {
public:
    RowLayout(const db::TableSchema& table, std::initializer_list<std::string_view> fields) : _table(table) {
        for (const auto field : fields) {
            _positions.push_back(*table.fieldIndex(field));
        }
    }

    template <class... Values> db::Row row(Values&&... values) const {
        static_assert(sizeof...(Values) > 0);
        std::vector<db::Value> row(_table.columns.size());
        std::size_t next = 0;
        ((row[_positions.at(next++)] = value(std::forward<Values>(values))), ...);
        return db::Row(_table, std::move(row));
    }

private:
    template <class T> static db::Value value(T&& given) {
        if constexpr (isOptional<std::remove_cvref_t<T>>) {
            return given ? db::Value(*std::forward<T>(given)) : db::Value();
        } else {
            return db::Value(std::forward<T>(given));
        }
    }

    const db::TableSchema& _table;
    std::vector<std::size_t> _positions;
};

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

// Instants reach the file through their milliseconds.
std::optional<DateTime> wholeMillis(const std::optional<DateTime>& at) {
    return at ? std::optional(DateTime::fromMillis(at->millisecondsSinceEpoch())) : std::nullopt;
}

db::Row ticketRow(const Ticket& ticket) {
    static const RowLayout layout(db::tables::tickets(),
                                  {"id", "show", "partner", "status", "purchasedAt", "maxValidityStartAt",
                                   "validityStartAt", "validityEndAt", "subImage", "subNumber",
                                   "isInsuranceRefund", "insuranceRefundAt", "sellTicket", "newTicket"});
    return layout.row(ticket.id, ticket.showIri.value_or(""), ticket.partnerIri.value_or(""), ticket.status,
                      wholeMillis(ticket.purchasedAt), ticket.maxValidityStartAt, ticket.validityStartAt,
                      ticket.validityEndAt, ticket.subImage, ticket.subNumber, ticket.isInsuranceRefund,
                      ticket.insuranceRefundAt, ticket.sellTicket, ticket.newTicket);
}

db::Row barcodeRow(const Barcode& barcode, const std::string& ticketId) {
    static const RowLayout layout(db::tables::barcodes(),
                                  {"id", "ticket", "value", "type", "createdAt", "updatedAt", "status"});
    return layout.row(barcode.id, ticketId, barcode.value, barcode.type, barcode.createdAt, barcode.updatedAt,
                      barcode.status);
}

db::Row changeEventRow(const ChangeEvent& changeEvent, const std::string& ticketId) {
    static const RowLayout layout(db::tables::changeEvents(),
                                  {"id", "ticket", "type", "oldValue", "createdAt"});
    return layout.row(changeEvent.id, ticketId, changeEvent.type, changeEvent.oldValue,
                      changeEvent.createdAt);
}

// Missing price, number, row, block and door are stored as empty texts.
db::Row seatRow(const Seat& seat, const std::string& ticketId) {
    static const RowLayout layout(db::tables::seats(),
                                  {"id", "ticket", "price", "number", "row", "block", "door"});
    return layout.row(seat.id, ticketId, seat.priceIri.value_or(""), seat.number.value_or(""),
                      seat.row.value_or(""), seat.block.value_or(""), seat.door.value_or(""));
}

// The ticket's show with the names of its event, venue and promoter, as the shows table keeps it.
db::Row showRow(const Show& show) {
    static const RowLayout layout(db::tables::shows(),
                                  {"id", "startAt", "endAt", "status", "eventName", "eventId", "showName",
                                   "venueName", "venueTown", "promoterName", "activationPeriodDay",
                                   "validityPeriodDay"});
    const Event* event = show.event.get();
    const Venue* venue = show.venue.get();
    const Promoter* promoter = show.promoter.get();
    return layout.row(show.id, wholeMillis(show.startAt), wholeMillis(show.endAt), show.status,
                      event ? event->name : std::nullopt, event ? std::optional(event->id) : std::nullopt,
                      show.name, venue ? venue->name : std::nullopt, venue ? venue->town : std::nullopt,
                      promoter ? promoter->name : std::nullopt, show.activationPeriodDay,
                      show.validityPeriodDay);
}

// An owner (type 0) or holder (type 1).
db::Row personRow(const PersonFields& person, const std::string& ticketId, std::int64_t type) {
    static const RowLayout layout(db::tables::users(),
                                  {"id", "type", "ticket", "firstname", "lastname", "email"});
    return layout.row(person.id, type, ticketId, person.firstname, person.lastname, person.email);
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
    // Rows are built straight from the records: a page of tickets never goes through JSON on its way in.
    std::vector<db::Row> ticketRows, barcodeRows, changeEventRows, seatRows, ownerRows, holderRows, showRows;
    std::set<std::string> showIds;
    ticketRows.reserve(list.size());
    for (const auto& ticket : list) {
        ticketRows.push_back(ticketRow(ticket));
        if (ticket.show && showIds.insert(ticket.show->id).second) {
            showRows.push_back(showRow(*ticket.show));
        }
        for (const auto& barcode : listOrEmpty(ticket.barcodes)) {
            barcodeRows.push_back(barcodeRow(part(barcode, "Barcode"), ticket.id));
        }
        for (const auto& changeEvent : listOrEmpty(ticket.changeEvents)) {
            changeEventRows.push_back(changeEventRow(part(changeEvent, "ChangeEvent"), ticket.id));
        }
        for (const auto& seat : listOrEmpty(ticket.seats)) {
            seatRows.push_back(seatRow(part(seat, "Seat"), ticket.id));
        }
        if (ticket.owner) {
            ownerRows.push_back(personRow(*ticket.owner, ticket.id, 0));
        }
        if (ticket.holder) {
            holderRows.push_back(personRow(*ticket.holder, ticket.id, 1));
        }
    }
    // The whole page in one transaction: a download never reports success with parts missing.
    write({{tickets(), ticketRows},
           {shows(), showRows},
           {barcodes(), barcodeRows},
           {changeEvents(), changeEventRows},
           {seats(), seatRows},
           {users(), ownerRows},
           {users(), holderRows}},
          true);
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
