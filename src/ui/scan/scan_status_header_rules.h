#pragma once

#include "core/application/scan/scan_status_header_decision.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/value_object/date_time.h"
#include "ui/l10n/s.h"
#include "ui/scan/ticket_result_rules.h"

#include <QDateTime>
#include <QString>

namespace quorvel {

// The header's texts, in the messages' locale, as the core decided them.
QString scanStatusTitleText(const S& s, const ScanStatusTitle& title);
QString scanStatusDetailText(const S& s, const ScanStatusDetail& detail);
QString lastEntryText(const S& s, const LastEntry& entry);

// How the detail is drawn: in its colour, bold whenever it is orange.
struct ScanStatusDetailStyle {
    QRgb color = 0;
    bool bold = false;
};
ScanStatusDetailStyle scanStatusDetailStyle(ResultColourRole detailColour);

// The same, decided and written at once from a header's state.
QString scanStatusTitle(const ScanStatusHeaderState& state);
struct ScanStatusDetailLine {
    QString text;
    bool orange = false;
};
ScanStatusDetailLine scanStatusDetail(const ScanStatusHeaderState& state);
QRgb scanStatusColor(const ScanStatusHeaderState& state);
ScanStatusDetailStyle scanStatusDetailStyle(const ScanStatusHeaderState& state,
                                            const ScanStatusDetailLine& detail);
// When and by whom the ticket last entered; empty without any entry.
QString lastMarkedText(const Ticket& ticket, const Device* currentDevice, const DateTime& now);

// A DateTime as the local QDateTime the date patterns format.
QDateTime toLocalQDateTime(const DateTime& dateTime);

} // namespace quorvel
