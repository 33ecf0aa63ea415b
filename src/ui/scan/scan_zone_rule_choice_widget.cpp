/*
 * Builds a choice card whose title, subtitle and background are worked out once, at construction,
 * from the rule, ticket and clock.
 */
#include "ui/scan/scan_zone_rule_choice_widget.h"

#include "ui/scan/ticket_detail_rules.h"

namespace quorvel {

ScanZoneRuleChoiceWidget::ScanZoneRuleChoiceWidget(const ZoneRule& rule, std::int64_t index,
                                                   const Ticket& ticket, const Clock& clock,
                                                   std::function<void(std::int64_t)> onTap, QWidget* parent)
    : ScanChoiceCardWidget(
          {zoneRuleChoiceTitle(rule, ticket, clock), zoneRuleChoiceSubtitle(rule),
           zoneRuleChoiceBackground(rule), kChoiceCardText},
          [index, onTap = std::move(onTap)] {
              // Calling an empty std::function throws, so a card built without an action ignores
              // the tap.
              if (onTap) {
                  onTap(index);
              }
          },
          parent) {}

} // namespace quorvel
