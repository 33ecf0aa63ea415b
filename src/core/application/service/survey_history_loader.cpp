/*
 * Turns stored stamps that carry a survey answer into lines of the survey log. load() passes its
 * limit to the repository and hands the rows to entriesOf(), which builds the lines without
 * further reading.
 */
#include "core/application/service/survey_history_loader.h"

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/platform/log.h"

namespace quorvel {

namespace {

// The holder's name part, else the buyer's, else nothing.
std::string surveyLogName(const Ticket* ticket, std::optional<std::string> PersonFields::*field) {
    if (!ticket) {
        return {};
    }
    // Each name part is chosen by itself: a holder with a first name but an empty last name gives
    // its own first name and the owner's last name.
    if (ticket->holder && !((*ticket->holder).*field).value_or("").empty()) {
        return *((*ticket->holder).*field);
    }
    if (ticket->owner) {
        return ((*ticket->owner).*field).value_or("");
    }
    return {};
}

} // namespace

SurveyHistoryLoader::SurveyHistoryLoader(std::shared_ptr<BarcodeAuditRepositoryInterface> stamps,
                                         std::shared_ptr<const Clock> clock)
    : _stamps(std::move(stamps)), _clock(std::move(clock)) {}

QCoro::Task<std::vector<SurveyLogEntry>> SurveyHistoryLoader::load() {
    log::i("ScanTicketsScreen - Loading survey history from database...");
    std::vector<SurveyLogEntry> entries;
    try {
        auto reading = _stamps->findWithSurveys(limit);
        const auto rows = co_await reading;
        entries = entriesOf(rows);
    } catch (const std::exception& error) {
        // Whatever derives from std::exception ends here as an empty list; anything else thrown
        // reaches the awaiting caller.
        log::e("ScanTicketsScreen - Error loading survey history from database", error.what());
        co_return std::vector<SurveyLogEntry>{};
    }
    log::i("ScanTicketsScreen - Loaded " + std::to_string(entries.size()) + " survey entries from database");
    co_return entries;
}

std::vector<SurveyLogEntry> SurveyHistoryLoader::entriesOf(const std::vector<BarcodeAudit>& rows) const {
    std::vector<SurveyLogEntry> entries;
    for (const auto& row : rows) {
        // Rows without an answer are dropped, so the log can be shorter than the number of rows
        // read.
        if (!row.surveyOption) {
            continue;
        }
        const Ticket* ticket = row.ticket.get();
        SurveyLogEntry entry;
        entry.firstName = surveyLogName(ticket, &PersonFields::firstname);
        entry.lastName = surveyLogName(ticket, &PersonFields::lastname);
        entry.surveyName = row.surveyOption->surveyName.value_or("");
        entry.answer = row.surveyOption->value.value_or("");
        // A row without a stamp time gets the clock's current time, so its line shows when the log
        // was built.
        entry.time = row.compostedAt ? *row.compostedAt : DateTime::now(*_clock);
        entry.barcode = row.barcode;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace quorvel
