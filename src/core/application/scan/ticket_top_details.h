#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/value_object/date_time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The display settings the top details are decided with, read at each display.
struct TopDetailsSettings {
    bool showDetails = true;
    bool priceDetails = true;
    bool seatDetails = true;
    // Days before the end of validity from which the dates card moves up.
    std::int64_t expiryAlertDays = 0;
};

// The names a subscription line shows: the holder's when he has a name, else the owner's. A missing name is
// worded by the screen as missing for that role.
struct TopDetailsPerson {
    enum class Role { holder, owner };
    Role role = Role::holder;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
};

// One part of a seat's place, in the order shown.
struct SeatPlacePart {
    enum class Label { door, block, row, number };
    Label label = Label::door;
    std::string value;
};

// One line of the top details as decided: its kind and its data. The screen words it and chooses its icon.
struct TopDetail {
    enum class Kind {
        proof,                // `proofRequired`; `title`: the descriptions, empty for the default proof
        divider,              // under the proof line
        zoneSurveyAnswer,     // `title` the survey, `value` the answer: a zone survey answered without ticket
        show,                 // `title` the show's name, `date` its start
        seat,                 // `price` (none: no price text) and `place`
        seatSurveyAnswer,     // `title` the survey, `value` the answer, under a seat line
        previousSurveyAnswer, // `title` the survey's title, `value` the newest answer the ticket holds
        validityDates,        // `date` the activation, `endDate` the expiry (none: no such text); `isBold`
        subscription          // `person` (none: no title), `value` the subscription number, `imageUrl`
    };
    Kind kind = Kind::divider;
    std::string title;
    std::string value;
    bool proofRequired = false;
    std::optional<DateTime> date;
    std::optional<DateTime> endDate;
    PricePtr price;
    std::vector<SeatPlacePart> place;
    std::optional<TopDetailsPerson> person;
    std::string imageUrl;
    bool isBold = false;
};

std::optional<TopDetailsPerson> topDetailsPerson(const Ticket& ticket);
bool isNearValidityEnd(const Ticket& ticket, std::int64_t alertDays, const DateTime& now);
// The lines in display order. `lastSurveyTitle` outlives a display: a ticket without seat lines names its
// previous answer by the survey of the last seat line decided before.
std::vector<TopDetail> decideTopDetails(const Ticket* ticket, const SurveyOption* surveyOption,
                                        bool proofNeeded, const TopDetailsSettings& settings,
                                        const DateTime& now, std::string& lastSurveyTitle);
// The survey title the seat lines of `ticket` leave behind: `lastSurveyTitle` when it shows none.
std::string seatLinesSurveyTitle(const Ticket& ticket, const TopDetailsSettings& settings,
                                 std::string lastSurveyTitle);

} // namespace quorvel
