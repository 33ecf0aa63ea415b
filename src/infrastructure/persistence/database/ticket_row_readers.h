#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "infrastructure/persistence/database/column_reader.h"

#include <memory>
#include <optional>
#include <string>

// The records of a ticket read straight from their rows, with what their record JSON gave them: the rows'
// instants as stored, and parts naming their ticket by a ticket read from its id alone.
namespace quorvel::db::readers {

// The columns each reader below takes, in its order.
const ColumnList& ticketColumns();
const ColumnList& partnerColumns();
const ColumnList& showColumns();
const ColumnList& barcodeColumns();
const ColumnList& changeEventColumns();
const ColumnList& seatColumns();
const ColumnList& priceColumns();
const ColumnList& personColumns();

// A ticket as its own row gives it: its show and partner named by their ids alone.
Ticket ticket(ColumnReader& in);
// A partner as stored.
Partner partner(ColumnReader& in);
// A show as a ticket carries it: with the names of its event, venue and promoter, without the venue's town.
Show show(ColumnReader& in);
Barcode barcode(ColumnReader& in);
ChangeEvent changeEvent(ColumnReader& in);
// A seat without its price, which is read from its own row.
Seat seat(ColumnReader& in);
// A price and the id of its survey, which is read on its own.
struct PriceRow {
    Price price;
    std::optional<std::string> surveyId;
};
PriceRow price(ColumnReader& in);
// An owner (type 0) or holder (type 1), or another type that no ticket reads.
struct PersonRow {
    std::int64_t type = 0;
    PersonFields fields;
};
PersonRow person(ColumnReader& in);

} // namespace quorvel::db::readers
