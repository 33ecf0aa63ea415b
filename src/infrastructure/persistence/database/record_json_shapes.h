#pragma once

#include "core/domain/json/record_json.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/zone_rule.h"
#include "infrastructure/persistence/database/record_rows.h"
#include "infrastructure/persistence/database/row_batch.h"
#include "infrastructure/persistence/database/table_mapping.h"

#include <string_view>

// The reshaping between rows and records, one function per row kind.
namespace quorvel::db::shapes {

// A value under `key` becomes {"id": value}; null stays null.
void relationToObject(Json& map, std::string_view key);

// The instants of each record kind that a table stores, under the same key in row and record.
inline constexpr InstantField<Ticket> ticketInstants[] = {{"purchasedAt", &Ticket::purchasedAt},
                                                          {"maxValidityStartAt", &Ticket::maxValidityStartAt},
                                                          {"validityStartAt", &Ticket::validityStartAt},
                                                          {"validityEndAt", &Ticket::validityEndAt},
                                                          {"insuranceRefundAt", &Ticket::insuranceRefundAt}};
inline constexpr InstantField<Barcode> barcodeInstants[] = {{"createdAt", &Barcode::createdAt},
                                                            {"updatedAt", &Barcode::updatedAt}};
inline constexpr InstantField<ChangeEvent> changeEventInstants[] = {{"createdAt", &ChangeEvent::createdAt}};
inline constexpr InstantField<Show> showInstants[] = {{"startAt", &Show::startAt}, {"endAt", &Show::endAt}};
inline constexpr InstantField<ZoneRule> zoneRuleInstants[] = {{"startDate", &ZoneRule::startDate},
                                                              {"endDate", &ZoneRule::endDate}};
inline constexpr InstantField<BarcodeAudit> stampInstants[] = {{"compostedAt", &BarcodeAudit::compostedAt}};

// Reading: row -> record JSON, its instants as local text (a show's unless they are carried). The ticket's
// records are read straight from their rows (ticket_row_readers.h): these give the record JSON itself.
Json ticketRecord(const Row& row);
Json barcodeRecord(const Row& row);
Json changeEventRecord(const Row& row);
Json seatRecord(const Row& row);   // its price a placeholder
Json personRecord(const Row& row); // owner or holder, without "type"
Json showRecordForTicket(const Row& row, Instants instants = Instants::localText);

// Writing: a show with the names of its event, venue and promoter, as the shows table keeps it.
void appendShowRow(RowBatch& batch, const Show& show);

} // namespace quorvel::db::shapes
