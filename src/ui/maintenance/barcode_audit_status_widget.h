#pragma once

#include "core/domain/model/barcode_audit.h"

#include <QColor>
#include <QFrame>

namespace quorvel {

class S;

// The card of one unsent stamp: its barcode with its number of upload attempts, what it records and when,
// the last error of the server, and a colour strip: red when blocked, orange once tried, green otherwise.
// objectNames: stampTitle, stampInfos, stampErrors, stampStrip.
class BarcodeAuditStatusWidget : public QFrame {
    Q_OBJECT
public:
    explicit BarcodeAuditStatusWidget(const BarcodeAudit& stamp, QWidget* parent = nullptr);

    // barcode + " (" + attempts + " error(s))".
    static QString title(const BarcodeAudit& stamp, const S& s);
    // The label of its type + " on " + date + " at " + time (hours 1 to 24), in local time.
    static QString getBarcodeAuditInfos(const BarcodeAudit& stamp, const S& s);
    // "\n" + last code + " - " + last error, or nothing when no code was answered.
    static QString getBarcodeAuditErrors(const BarcodeAudit& stamp);
    static QColor getBarcodeAuditStatusColor(const BarcodeAudit& stamp);
    // The label of a stamp's type; "??? " for a type that has none here.
    static QString typeLabel(std::optional<std::int64_t> type, const S& s);

    const BarcodeAudit& stamp() const { return _stamp; }

private:
    BarcodeAudit _stamp;
};

} // namespace quorvel
