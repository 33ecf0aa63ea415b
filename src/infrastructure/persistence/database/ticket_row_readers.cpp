/*
 * Turns rows of the ticket tables into domain records, one column list and one reader function per
 * kind of record. A statement selects the list's columns, and the matching reader takes them from
 * a ColumnReader strictly by position, so each list and its reader must change together. Ids and
 * other required columns are unwrapped with value(), which throws on NULL, while the remaining
 * columns stay optional. Links to other records are not looked up here: they become small records
 * that carry little more than an id.
 */
#include "infrastructure/persistence/database/ticket_row_readers.h"

#include "infrastructure/persistence/database/tables.h"

namespace quorvel::db::readers {

namespace {

// A ticket read from {"id": ...} alone: its reader leaves every other field empty but the purchase time,
// the epoch. Every part names its ticket so, and a ticket read from its row starts so.
const Ticket& ticketOfIdAlone() {
    // Parsed from JSON once, on first use, and then copied, so a search over many rows does not
    // pay for a parse per row. Initialisation of a local static is thread-safe, so readers may run
    // on a worker thread.
    static const Ticket ticket = Ticket::fromJson(Json{{"id", ""}});
    return ticket;
}

// Each call copies the shared template into a new Ticket and sets the id on the copy, so the
// template stays unchanged for later rows. No query is made: an id without a stored ticket still
// gives a record.
TicketPtr ticketNamed(std::string id) {
    auto ticket = std::make_shared<Ticket>(ticketOfIdAlone());
    ticket->id = std::move(id);
    return ticket;
}

} // namespace

// The list is a static that outlives its callers, which matters because the search keeps only a
// reference to it while its worker runs. The same holds for the other lists below.
const ColumnList& ticketColumns() {
    static const ColumnList columns(tables::tickets(),
                                    {"id", "show", "status", "purchasedAt", "maxValidityStartAt",
                                     "validityStartAt", "validityEndAt", "subImage", "subNumber", "partner",
                                     "isInsuranceRefund", "insuranceRefundAt", "sellTicket", "newTicket"});
    return columns;
}

const ColumnList& partnerColumns() {
    static const ColumnList columns(tables::partners(), {"id", "name"});
    return columns;
}

// The event's name stands before its id here, and show() reads them in that order. Swapping the
// two in one place only would exchange the values without an error, as both are text.
const ColumnList& showColumns() {
    static const ColumnList columns(tables::shows(), {"id", "startAt", "endAt", "status", "eventName",
                                                      "eventId", "showName", "venueName", "promoterName",
                                                      "activationPeriodDay", "validityPeriodDay"});
    return columns;
}

const ColumnList& barcodeColumns() {
    static const ColumnList columns(tables::barcodes(),
                                    {"id", "ticket", "value", "type", "createdAt", "updatedAt", "status"});
    return columns;
}

const ColumnList& changeEventColumns() {
    static const ColumnList columns(tables::changeEvents(),
                                    {"id", "ticket", "type", "oldValue", "createdAt"});
    return columns;
}

const ColumnList& seatColumns() {
    static const ColumnList columns(tables::seats(), {"id", "ticket", "number", "row", "block", "door"});
    return columns;
}

// The survey's id sits between two columns of the price itself, although price() stores it outside
// the Price.
const ColumnList& priceColumns() {
    static const ColumnList columns(tables::prices(),
                                    {"id", "valueCents", "name", "currencyCode", "isProofRequired",
                                     "proofDescription", "surveyId", "surveyMode"});
    return columns;
}

const ColumnList& personColumns() {
    static const ColumnList columns(tables::users(),
                                    {"id", "type", "ticket", "firstname", "lastname", "email"});
    return columns;
}

// Starts from a copy of the id-only ticket, so a field that no column fills keeps the value that
// ticket has. The calls on the reader must follow ticketColumns() exactly, including those whose
// result is NULL.
Ticket ticket(ColumnReader& in) {
    Ticket t = ticketOfIdAlone();
    t.id = in.text().value();
    // As its record says (see the record's shape).
    t.isExternal = false;
    t.isScanExternal = false;
    // The show is always created, and a NULL show id throws, so a ticket from this reader never
    // has a null show.
    t.show = std::make_shared<Show>();
    t.show->id = in.text().value();
    t.status = in.integer();
    t.purchasedAt = in.dateTime();
    t.maxValidityStartAt = in.dateTime();
    t.validityStartAt = in.dateTime();
    t.validityEndAt = in.dateTime();
    t.subImage = in.text();
    t.subNumber = in.text();
    // The partner is optional, unlike the show: with a NULL id the ticket keeps no partner, and
    // code that follows the pointer has to check it. The name stays unset until the partner's own
    // row is read.
    if (auto partnerId = in.text()) {
        t.partner = std::make_shared<Partner>(Partner{std::move(*partnerId), std::nullopt});
    }
    t.isInsuranceRefund = in.boolean();
    t.insuranceRefundAt = in.dateTime();
    t.sellTicket = in.text();
    t.newTicket = in.text();
    // The id is copied, not moved, because the ticket keeps both forms: the plain id in sellTicket
    // and a record named by it in sellTicketObject. A NULL id adds no record. The new ticket below
    // works alike.
    if (t.sellTicket) {
        t.sellTicketObject = ticketNamed(*t.sellTicket);
    }
    if (t.newTicket) {
        t.newTicketObject = ticketNamed(*t.newTicket);
    }
    return t;
}

Partner partner(ColumnReader& in) {
    Partner p;
    p.id = in.text().value();
    p.name = in.text();
    return p;
}

Show show(ColumnReader& in) {
    Show s;
    s.id = in.text().value();
    s.startAt = in.dateTime();
    s.endAt = in.dateTime();
    s.status = in.integer();
    // Held in a local because the name comes before the id in the row, and the event is filled
    // only after both have been read.
    auto eventName = in.text();
    // A show stored without event gets the empty text as its event id, so its tickets still load.
    auto eventId = in.text();
    s.event = std::make_shared<Event>();
    s.event->id = eventId.value_or("");
    s.event->name = std::move(eventName);
    s.name = in.text();
    // The row holds only the names of venue and promoter, so both records are made without a real
    // id and can't be told apart or looked up by it.
    s.venue = std::make_shared<Venue>(Venue{"", in.text(), std::nullopt});
    s.promoter = std::make_shared<Promoter>(Promoter{"", in.text()});
    s.activationPeriodDay = in.integer();
    s.validityPeriodDay = in.integer();
    return s;
}

// The ticket id is required here, as in changeEvent(), seat() and person(): a NULL one throws and
// no partial record is returned. The ticket is a new record for each barcode, so two barcodes of
// one ticket do not share a pointer.
Barcode barcode(ColumnReader& in) {
    Barcode b;
    b.id = in.text().value();
    b.ticket = ticketNamed(in.text().value());
    b.value = in.text();
    b.type = in.integer();
    b.createdAt = in.dateTime();
    b.updatedAt = in.dateTime();
    b.status = in.integer();
    return b;
}

ChangeEvent changeEvent(ColumnReader& in) {
    ChangeEvent c;
    c.id = in.text().value();
    c.ticket = ticketNamed(in.text().value());
    c.type = in.integer();
    c.oldValue = in.text();
    c.createdAt = in.dateTime();
    return c;
}

Seat seat(ColumnReader& in) {
    Seat s;
    s.id = in.text().value();
    s.ticket = ticketNamed(in.text().value());
    s.number = in.text();
    s.row = in.text();
    s.block = in.text();
    s.door = in.text();
    return s;
}

PriceRow price(ColumnReader& in) {
    PriceRow row;
    // An alias into the row being returned, so filling p fills row.price.
    Price& p = row.price;
    p.id = in.text().value();
    p.valueCents = in.integer();
    p.name = in.text();
    p.currencyCode = in.text();
    p.isProofRequired = in.boolean();
    p.proofDescription = in.text();
    // Goes to the row and not to the price, at exactly this point: reading it after surveyMode
    // would swap the two values.
    row.surveyId = in.text();
    p.surveyMode = in.text();
    return row;
}

PersonRow person(ColumnReader& in) {
    PersonRow row;
    row.fields.id = in.text().value();
    // Required, because the type alone tells which role the person has for the ticket. It stays
    // beside the fields so that the caller can sort the rows by it.
    row.type = in.integer().value();
    row.fields.ticket = ticketNamed(in.text().value());
    row.fields.firstname = in.text();
    row.fields.lastname = in.text();
    row.fields.email = in.text();
    return row;
}

} // namespace quorvel::db::readers
