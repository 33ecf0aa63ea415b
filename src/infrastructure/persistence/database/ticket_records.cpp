// The ticket operations over the domain records. Reads fill the records straight from their rows, as the
// page write builds its rows straight from the records: neither goes through record JSON.
#include "infrastructure/persistence/database/my_database.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "infrastructure/persistence/database/criteria.h"
#include "infrastructure/persistence/database/read_snapshot.h"
#include "infrastructure/persistence/database/record_json_shapes.h"
#include "infrastructure/persistence/database/search_index.h"
#include "infrastructure/persistence/database/tables.h"
#include "infrastructure/persistence/database/ticket_row_readers.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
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

// Every record of a statement's rows, each read by `read` from the columns `columns` lists.
template <class Read> auto readAll(SQLite::Statement& query, const db::ColumnList& columns, Read read) {
    std::vector<decltype(read(std::declval<db::ColumnReader&>()))> records;
    while (query.executeStep()) {
        db::ColumnReader in(query, columns);
        records.push_back(read(in));
    }
    return records;
}

template <class Record> std::shared_ptr<Record> shared(Record&& record) {
    return std::make_shared<std::remove_cvref_t<Record>>(std::forward<Record>(record));
}

template <class Person> std::shared_ptr<Person> personOf(const PersonFields& fields) {
    auto person = std::make_shared<Person>();
    static_cast<PersonFields&>(*person) = fields;
    return person;
}

} // namespace

std::vector<Ticket> MyDatabase::findTickets(const std::optional<Json>& criteria,
                                            std::optional<std::int64_t> limit,
                                            std::optional<std::int64_t> offset) {
    return readAll(ticketQuery(criteria, limit, offset), db::readers::ticketColumns(), db::readers::ticket);
}

std::optional<Ticket> MyDatabase::findTicketById(const std::string& id) {
    namespace readers = db::readers;
    const db::ReadSnapshot snapshot(*this);
    auto byTicket = [&](const std::string& sql) -> SQLite::Statement& {
        auto& query = prepareLasting(sql);
        query.bind(1, id);
        return query;
    };

    // The ticket, with its partner and show in place of their ids when they are stored.
    static const std::string ticketSql =
        "SELECT " + readers::ticketColumns().selectList() + ", " + readers::partnerColumns().selectList() +
        ", " + readers::showColumns().selectList() +
        " FROM tickets LEFT JOIN partners ON partners.id = tickets.partner_id"
        " LEFT JOIN shows ON shows.id = tickets.show_id WHERE tickets.id = ?";
    auto& found = byTicket(ticketSql);
    if (!found.executeStep()) {
        return std::nullopt;
    }
    db::ColumnReader ticketIn(found, readers::ticketColumns());
    Ticket ticket = readers::ticket(ticketIn);
    db::ColumnReader partnerIn(found, readers::partnerColumns(), ticketIn.end());
    if (!partnerIn.nextIsNull()) {
        ticket.partner = shared(readers::partner(partnerIn));
    }
    db::ColumnReader showIn(found, readers::showColumns(), partnerIn.end());
    if (!showIn.nextIsNull()) {
        ticket.show = shared(readers::show(showIn));
    }
    // Left on its row, the statement would hold its read open past the snapshot.
    found.reset();

    // Barcodes, newest id first; none when there is no row. Their ids are distinct: ordered here as SQLite
    // orders texts, byte after byte, a statement without sorter reads them.
    static const std::string barcodeSql =
        "SELECT " + readers::barcodeColumns().selectList() + " FROM barcodes WHERE ticket_id = ?";
    auto barcodes = readAll(byTicket(barcodeSql), readers::barcodeColumns(),
                            [](db::ColumnReader& in) { return shared(readers::barcode(in)); });
    std::sort(barcodes.begin(), barcodes.end(), [](const auto& a, const auto& b) { return a->id > b->id; });
    if (!barcodes.empty()) {
        ticket.barcodes = std::move(barcodes);
    }

    // Seats with their prices and whether the zone excludes each price; a seat whose price is not stored is
    // left out, though its row still gives the ticket a list of seats.
    static const std::string seatSql =
        "SELECT " + readers::seatColumns().selectList() + ", " + readers::priceColumns().selectList() +
        ", scan_zone_price.price IS NOT NULL FROM seats LEFT JOIN prices ON prices.id = seats.price_id"
        " LEFT JOIN scan_zone_price ON scan_zone_price.price = prices.id WHERE seats.ticket_id = ?";
    auto& seatQuery = byTicket(seatSql);
    ticket.isPriceProofRequired = false;
    ticket.priceProofDescriptions = "";
    std::optional<std::string> lastPriceId;
    while (seatQuery.executeStep()) {
        if (!ticket.seats) {
            ticket.seats.emplace();
            ticket.surveyZones.emplace();
        }
        db::ColumnReader seatIn(seatQuery, readers::seatColumns());
        auto seat = readers::seat(seatIn);
        db::ColumnReader priceIn(seatQuery, readers::priceColumns(), seatIn.end());
        if (priceIn.nextIsNull()) {
            continue;
        }
        auto [price, surveyId] = readers::price(priceIn);
        if (seatQuery.getColumn(priceIn.end()).getInt() != 0) {
            ticket.isPriceExcluded = true;
        }
        if (surveyId) {
            if (auto survey = findSurveyById(*surveyId)) {
                price.survey = shared(Survey(*survey));
                ticket.surveyZones->push_back(
                    shared(SurveyZone{shared(std::move(*survey)), price.surveyMode.value_or(""),
                                      std::int64_t(ticket.surveyZones->size())}));
            }
        }
        if (price.isProofRequired == true) {
            ticket.isPriceProofRequired = true;
            const auto description = price.proofDescription.value_or("");
            ticket.priceProofDescriptions = ticket.priceProofDescriptions->empty()
                                                ? description
                                                : *ticket.priceProofDescriptions + "\n" + description;
        }
        lastPriceId = price.id;
        seat.price = shared(std::move(price));
        ticket.seats->push_back(shared(std::move(seat)));
    }
    // Each seat's gates replace the earlier seat's: the last priced seat's are the ticket's.
    if (lastPriceId) {
        ticket.gatesIdExcluded = gatesExcludingPrice(*lastPriceId);
    }

    // Change events, newest first; none when there is no row.
    static const std::string changeEventSql = "SELECT " + readers::changeEventColumns().selectList() +
                                              " FROM ticket_change_events WHERE ticket_id = ? "
                                              "ORDER BY created_at DESC";
    auto changeEvents = readAll(byTicket(changeEventSql), readers::changeEventColumns(),
                                [](db::ColumnReader& in) { return shared(readers::changeEvent(in)); });
    if (!changeEvents.empty()) {
        ticket.changeEvents = std::move(changeEvents);
    }

    // Owner (type 0) and holder (type 1); a later row of a type replaces an earlier one.
    static const std::string personSql =
        "SELECT " + readers::personColumns().selectList() + " FROM users WHERE ticket_id = ?";
    for (const auto& [type, fields] :
         readAll(byTicket(personSql), readers::personColumns(), readers::person)) {
        if (type == 0) {
            ticket.owner = personOf<Owner>(fields);
        } else if (type == 1) {
            ticket.holder = personOf<Holder>(fields);
        }
    }
    return ticket;
}

std::vector<Barcode> MyDatabase::findBarcodes(const std::optional<Json>& criteria,
                                              std::optional<std::int64_t> limit) {
    const auto read = [&](bool useIndex) {
        return readAll(barcodeQuery(criteria, limit, useIndex), db::readers::barcodeColumns(),
                       db::readers::barcode);
    };
    return db::searchesBarcodePart(criteria) ? db::readWithIndexFallback(searchIndexPath(), read)
                                             : read(false);
}

std::vector<Ticket> MyDatabase::searchTickets(const std::optional<Json>& criteria, const std::string& text) {
    return db::readWithIndexFallback(searchIndexPath(), [&](bool useIndex) {
        auto* query = searchedTicketQuery(criteria, text, useIndex);
        return query ? readAll(*query, db::readers::ticketColumns(), db::readers::ticket)
                     : std::vector<Ticket>{};
    });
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
    const ServerCopyWrites serverCopies(*this);
    write({ticketRows, showRows, barcodeRows, changeEventRows, seatRows, personRows}, true);
    scheduleSearchIndexCatchUp();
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
