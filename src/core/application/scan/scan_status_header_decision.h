#pragma once

#include "core/application/scan/scan_result_rules.h"
#include "core/domain/enum/survey_status_text.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/value_object/date_time.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

class ScanTicketManager;

// What the status header is decided from.
struct ScanStatusHeaderState {
    const Ticket* ticket = nullptr;
    const SurveyOption* surveyOption = nullptr;
    const Device* device = nullptr;
    std::optional<ResultDisplayStatus> verdict;
    ResultDisplayStampStatus stampStatus = ResultDisplayStampStatus::unknown;
    bool isBlockingSurveyActive = false;
    bool offlineEntryValidated = false;
    // The survey manager's title, used while a survey is involved.
    SurveyStatusText surveyStatusText = SurveyStatusText::valid;
    // Days before the end of validity from which the expiry is announced.
    std::int64_t expiryAlertDays = 0;
    DateTime now;
};

// Which title the header shows; the screen reads its text from the message table.
struct ScanStatusTitle {
    enum class Kind {
        none,
        survey, // `survey` says which
        entryValidated,
        proof,
        valid,
        notValid,
        allPassed,
        warningPassagesNb, // `count` times today
        markedDown,
        canceled,
        noRules,
        unknown
    };
    Kind kind = Kind::none;
    int count = 0;
    SurveyStatusText survey = SurveyStatusText::valid;
    bool operator==(const ScanStatusTitle&) const = default;
};

// When and by whom the ticket last entered.
struct LastEntry {
    enum class Age { seconds, minutes, onDate };
    enum class By { nobody, myDevice, named };
    Age age = Age::seconds;
    std::int64_t amount = 0; // seconds or minutes
    DateTime at;
    By by = By::nobody;
    std::string who;
    bool operator==(const LastEntry&) const = default;
};

// Which reason the header gives under its title.
struct ScanStatusDetail {
    enum class Kind {
        none,
        ticketCanceled,
        ticketRefunded,
        barcodeCanceled,
        priceExcluded,
        gateExcluded,
        lastEntry, // `lastEntry`, none when the ticket never entered
        noValidRules,
        noRules,
        minInterval,
        warningPassagesNb, // `count`
        externalInfo,      // `text`, the external check's
        incorrectValidityPeriod,
        expiryDate // `date`
    };
    Kind kind = Kind::none;
    int count = 0;
    std::string text;
    std::optional<DateTime> date;
    std::optional<LastEntry> lastEntry;
    bool orange = false; // the detail takes the orange colour whatever the header's
    bool isEmpty() const;
    bool operator==(const ScanStatusDetail&) const = default;
};

// The verdict the header reads: a survey answer has its own, unless a rule is still to be chosen.
std::optional<ResultDisplayStatus> headerVerdict(const Ticket* ticket, const SurveyOption* option,
                                                 const ScanTicketManager& manager);
ScanStatusTitle headerTitle(const ScanStatusHeaderState& state);
ScanStatusDetail headerDetail(const ScanStatusHeaderState& state);
ResultIcon scanStatusIcon(const ScanStatusHeaderState& state);
ResultColourRole headerColourRole(const ScanStatusHeaderState& state);
// The detail is drawn in the header's colour unless it turns orange itself.
ResultColourRole headerDetailColourRole(const ScanStatusHeaderState& state, const ScanStatusDetail& detail);

// The ticket's latest entry; none without any.
std::optional<LastEntry> lastEntry(const Ticket& ticket, const Device* currentDevice, const DateTime& now);
// The ticket's entries since local midnight.
int countMarkedAuditsToday(const Ticket& ticket, const DateTime& now);
// The count announced on a warning passage: never below 1.
int warningPassageDisplayCount(const Ticket& ticket, const DateTime& now);

} // namespace quorvel
