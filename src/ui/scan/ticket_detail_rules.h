#pragma once

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/model/zone_rule.h"
#include "ui/scan/ticket_result_rules.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel {

class Clock;

// How a stamp type is shown to the agent.
struct StampLabel {
    QString text;
    ResultIcon icon = ResultIcon::questionMark;
    QRgb iconColor = result_colors::kGrey;
    QRgb textColor = result_colors::kGrey;
};

// Absent for survey answers, which the history does not list.
std::optional<StampLabel> stampLabel(std::int64_t type);

// The stamps of the history, newest first: survey answers and stamps without a type are left out.
std::vector<BarcodeAuditPtr> historyStamps(const Ticket& ticket);
// The text of one history row: label, date and time, author, external text, survey answer.
QString stampHistoryText(const BarcodeAudit& audit, const Device* sheetDevice);
// Who made a stamp: "my device", else its agent, else its device's type and serial number; empty for none.
QString stampAuthorText(const BarcodeAudit& audit, const Device* currentDevice);
// "Pass (used/count)"; missing counters read 0.
QString stampHistoryTitle(const Ticket& ticket);
bool isMarkDownDisplayed(bool authorizeMarkDown, const Ticket& ticket);
// The details may offer a mark-down: an allowed role, a markable stamp, no survey waiting.
bool isPossibleToMarkDownTicket(const User* user, bool hasMarkableStamp, bool isBlockingSurveyActive);

// A rule offered for a forced entry: its window in local time, and the passages it has left.
QString zoneRuleChoiceTitle(const ZoneRule& rule, const Ticket& ticket, const Clock& clock);
QString zoneRuleChoiceSubtitle(const ZoneRule& rule);
// A rule without passages left stands out in light grey.
QRgb zoneRuleChoiceBackground(const ZoneRule& rule);

// A stamp offered for a mark-down: its kind, when and by whom.
QString stampChoiceTitle(const BarcodeAudit& audit, const Device* currentDevice);
// The window and passages of the stamp's rule; empty unless the rule has dates of its own.
QString stampChoiceSubtitle(const BarcodeAudit& audit);
inline constexpr QRgb kStampChoiceSubtitleColor = 0xFF0F999A;
inline constexpr QRgb kChoiceCardWhite = 0xFFFFFFFF;
inline constexpr QRgb kChoiceCardSpent = 0xFFF7F7F7;
inline constexpr QRgb kChoiceCardText = 0xFF333333;

// valueCents / 100 in its shortest exact form with at least one decimal: 2500 gives "25.0".
QString centsAmountText(std::int64_t valueCents);
// "name - amount currency" of a price; the name alone without amount or currency; empty without name.
QString priceLineText(const Price* price);

QString detailEventText(const Ticket& ticket);
QString detailHolderText(const Ticket& ticket);
QString detailOwnerText(const Ticket& ticket);
QString detailPriceText(const Ticket& ticket);
QString detailProofText(const Ticket& ticket);
QString detailPlaceText(const Ticket& ticket);
QString detailPublisherText(const Ticket& ticket);

struct BarcodeRowText {
    QString text;
    bool canceled = false; // red crossed circle, else green check mark
};
std::vector<BarcodeRowText> detailBarcodeRows(const Ticket& ticket);

} // namespace quorvel
