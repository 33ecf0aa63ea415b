#pragma once

#include "core/application/scan/ticket_top_details.h"
#include "core/domain/model/ticket.h"
#include "ui/scan/ticket_result_rules.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace quorvel {

// One line of the top details as drawn; a divider carries no text.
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

struct TopDetailsNames {
    QString firstName;
    QString lastName;
};

// The holder's names when he has one, else the owner's; a missing name reads "No Data(Holder)".
TopDetailsNames topDetailsNames(const Ticket* ticket);
// The decided lines, worded in the messages' locale, with their icons.
std::vector<TopDetailLine> topDetailLines(const std::vector<TopDetail>& details);
// The lines do not fit the box: its bottom border is drawn.
bool topDetailsOverflow(double maxHeight, std::size_t lineCount);

} // namespace quorvel
