#pragma once

#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/value_object/date_time.h"
#include "ui/scan/ticket_result_rules.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace quorvel {

// One line of the top details; a divider carries no text.
struct TopDetailLine {
    QString title;
    QString subtitle;
    QString iconAsset;
    ResultIcon icon = ResultIcon::none;
    QString imageUrl;
    bool allowsMarkup = false;
    bool isBold = false;
    bool isDivider = false;
};

// The display settings, read at each build.
struct TopDetailsSettings {
    bool showDetails = true;
    bool priceDetails = true;
    bool seatDetails = true;
    std::int64_t expiryAlertDays = 0;
};

struct TopDetailsNames {
    QString firstName;
    QString lastName;
};

// The holder's names when he has one, else the owner's; a missing name reads "No Data(Holder)".
TopDetailsNames topDetailsNames(const Ticket* ticket);
bool isNearValidityEnd(const Ticket& ticket, std::int64_t alertDays, const DateTime& now);
// The lines in display order. `lastSurveyTitle` outlives a build: a ticket without seat lines names its
// previous answer by the survey of the last seat line built before.
std::vector<TopDetailLine> topDetailLines(const Ticket* ticket, const SurveyOption* surveyOption,
                                          bool proofNeeded, const TopDetailsSettings& settings,
                                          const DateTime& now, QString& lastSurveyTitle);
// The lines do not fit the box: its bottom border is drawn.
bool topDetailsOverflow(double maxHeight, std::size_t lineCount);

} // namespace quorvel
