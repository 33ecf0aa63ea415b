#pragma once

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/value_object/date_time.h"
#include "ui/scan/ticket_result_rules.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorvel {

// What the status header is drawn from. The verdict and the survey text come from the scan and survey
// managers, so the rules stay free of services.
struct ScanStatusHeaderState {
    const Ticket* ticket = nullptr;
    const SurveyOption* surveyOption = nullptr;
    const Device* device = nullptr;
    std::optional<ResultDisplayStatus> verdict;
    ResultDisplayStampStatus stampStatus = ResultDisplayStampStatus::unknown;
    bool isBlockingSurveyActive = false;
    bool offlineEntryValidated = false;
    // The survey manager's status text, used as the title while a survey is involved.
    QString surveyStatusText;
    // Days before the end of validity from which the expiry is announced.
    std::int64_t expiryAlertDays = 0;
    DateTime now;
};

struct ScanStatusDetail {
    QString text;
    bool orange = false; // the detail takes the orange colour whatever the header's
};

// How the detail is drawn: in the header's colour unless it turns orange itself, bold whenever it is orange.
struct ScanStatusDetailStyle {
    QRgb color = 0;
    bool bold = false;
};

QString scanStatusTitle(const ScanStatusHeaderState& state);
ScanStatusDetail scanStatusDetail(const ScanStatusHeaderState& state);
ResultIcon scanStatusIcon(const ScanStatusHeaderState& state);
QRgb scanStatusColor(const ScanStatusHeaderState& state);
ScanStatusDetailStyle scanStatusDetailStyle(const ScanStatusHeaderState& state,
                                            const ScanStatusDetail& detail);

// When and by whom the ticket last entered; empty without any entry.
QString lastMarkedText(const Ticket& ticket, const Device* currentDevice, const DateTime& now);
// The ticket's entries since local midnight.
int countMarkedAuditsToday(const Ticket& ticket, const DateTime& now);
// The count announced on a warning passage: never below 1.
int warningPassageDisplayCount(const Ticket& ticket, const DateTime& now);

// A DateTime as the local QDateTime the date patterns format.
QDateTime toLocalQDateTime(const DateTime& dateTime);

} // namespace quorvel
