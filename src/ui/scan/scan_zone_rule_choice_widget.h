#pragma once

#include "core/domain/model/ticket.h"
#include "core/domain/model/zone_rule.h"
#include "ui/scan/scan_choice_card_widget.h"

#include <cstdint>
#include <functional>

namespace quorvel {

class Clock;

// A rule of the ticket offered for a forced entry: its window and the passages it has left. A tap hands
// on the rule's index.
class ScanZoneRuleChoiceWidget : public ScanChoiceCardWidget {
    Q_OBJECT
public:
    ScanZoneRuleChoiceWidget(const ZoneRule& rule, std::int64_t index, const Ticket& ticket,
                             const Clock& clock, std::function<void(std::int64_t)> onTap,
                             QWidget* parent = nullptr);
};

} // namespace quorvel
