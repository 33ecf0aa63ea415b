/*
 * Draws one stamp as a card: a colour strip at the left and up to three lines of text beside it.
 * The constructor copies the stamp and builds the labels once, so a changed stamp needs a new
 * card. Static functions work out the texts and the colour from the stamp, and its missing
 * optional fields turn into zero or empty text. One colour serves both the strip and the error
 * line.
 */
#include "ui/maintenance/barcode_audit_status_widget.h"

#include "core/domain/enum/barcode_audit_type.h"
#include "ui/common/plain_label.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/localization.h"
#include "ui/theme/custom_theme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

const QColor kStampBlocked(0xD9, 0x31, 0x31);
const QColor kStampTried(0xFF, 0x98, 0x00);
const QColor kStampWaiting(0x27, 0xA8, 0x3C);
// A refusal code no stamp of this device records, but one read from elsewhere may carry.
constexpr std::int64_t kStampNotValidType = 5;

// A stamp without a recorded count is taken as never tried, both in the title and in the choice of
// colour.
std::int64_t stampAttempts(const BarcodeAudit& stamp) {
    return stamp.nbPostHttp.value_or(0);
}

} // namespace

BarcodeAuditStatusWidget::BarcodeAuditStatusWidget(const BarcodeAudit& stamp, QWidget* parent)
    : QFrame(parent), _stamp(stamp) {
    setObjectName(QStringLiteral("barcodeAuditStatus"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#barcodeAuditStatus { background: white; border: 1px solid #D8D8D8;"
                                 " border-radius: 6px; }"));
    const S s = S::of(this);
    const QColor colour = getBarcodeAuditStatusColor(stamp);

    auto* row = new QHBoxLayout(this);
    // One pixel at the left, top and bottom keeps the strip inside the border; its corner radius
    // of 5 is the frame's 6 less that pixel.
    row->setContentsMargins(1, 1, 12, 1);
    row->setSpacing(12);
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("stampStrip"));
    strip->setFixedWidth(8);
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("background: %1; border-top-left-radius: 5px;"
                                        " border-bottom-left-radius: 5px;")
                             .arg(colour.name()));
    row->addWidget(strip);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(4);
    // Outside texts: plain text only, never read as markup.
    const auto plain = [this](const QString& text, const QString& name, const QString& style) {
        auto* label = new PlainLabel(text, this);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setStyleSheet(style);
        return label;
    };
    column->addWidget(plain(title(stamp, s), QStringLiteral("stampTitle"),
                            QStringLiteral("font-size: 17px; font-weight: 700; color: #333333;")));
    column->addWidget(plain(getBarcodeAuditInfos(stamp, s), QStringLiteral("stampInfos"),
                            QStringLiteral("font-size: 15px; color: %1;").arg(CustomTheme::teal.name())));
    // The text starts with the line break, which mid(1) drops for the label; without an error no
    // label is added.
    const QString errors = getBarcodeAuditErrors(stamp);
    if (!errors.isEmpty()) {
        // The second line goes on, on a line of its own.
        column->addWidget(
            plain(errors.mid(1), QStringLiteral("stampErrors"),
                  QStringLiteral("font-size: 15px; font-weight: 700; color: %1;").arg(colour.name())));
    }
    row->addLayout(column, 1);
}

QString BarcodeAuditStatusWidget::title(const BarcodeAudit& stamp, const S& s) {
    const std::int64_t attempts = stampAttempts(stamp);
    // The number is printed whole, while the count handed to errors() is capped at INT32_MAX
    // because it is narrowed to an int.
    return QString::fromStdString(stamp.barcode.value_or("")) + QStringLiteral(" (") +
           QString::number(attempts) + QStringLiteral(" ") +
           s.errors(int(std::min<std::int64_t>(attempts, INT32_MAX))) + QStringLiteral(")");
}

QString BarcodeAuditStatusWidget::typeLabel(std::optional<std::int64_t> type, const S& s) {
    // No type gives an empty label, unlike a type without a case here, which gives the question
    // marks.
    if (!type)
        return {};
    switch (*type) {
    case BarcodeAuditType::marked:
        return s.scanDetailsMarked();
    case BarcodeAuditType::markedWithForce:
        return s.scanDetailsMarkedWithForce();
    case BarcodeAuditType::markedWithCheck:
        return s.scanDetailsMarkedWithCheck();
    case BarcodeAuditType::markedDown:
        return s.scanDetailsMarkedDown();
    case kStampNotValidType:
        return s.scanDetailsNotValid();
    case BarcodeAuditType::markedManual:
        return s.scanDetailsMarkedManual();
    case BarcodeAuditType::noRules:
        return s.scanDetailsNotValidNoRules();
    case BarcodeAuditType::noValidRules:
        return s.scanDetailsNotValidNoValidRules();
    case BarcodeAuditType::allPassed:
        return s.scanDetailsNotValidAllPassed();
    case BarcodeAuditType::priceExcluded:
        return s.scanDetailsNotValidPriceExcluded();
    case BarcodeAuditType::ticketCanceled:
        return s.scanDetailsNotValidTicketCanceled();
    case BarcodeAuditType::barcodeCanceled:
        return s.scanDetailsNotValidBarcodeCanceled();
    case BarcodeAuditType::unknownOffline:
        return s.scanDetailsUnknownOffline();
    case BarcodeAuditType::offlineAccepted:
        return s.scanDetailsOfflineAccepted();
    default:
        return QStringLiteral("??? ");
    }
}

QString BarcodeAuditStatusWidget::getBarcodeAuditInfos(const BarcodeAudit& stamp, const S& s) {
    QString date;
    QString time;
    // Without a time both strings stay empty and the fixed words around them remain.
    if (stamp.compostedAt) {
        // The division turns microseconds into the milliseconds Qt expects, so 1500000 becomes
        // 1500, or 1.5 seconds past the epoch.
        const QDateTime at =
            QDateTime::fromMSecsSinceEpoch(stamp.compostedAt->microsecondsSinceEpoch() / 1000, Qt::LocalTime);
        date = DateFormat(s.date()).format(at);
        time = DateFormat(date_patterns::kClockMinutes).format(at);
    }
    return typeLabel(stamp.type, s) + QStringLiteral(" ") + s.dateOn() + QStringLiteral(" ") + date +
           QStringLiteral(" ") + s.timeAt() + QStringLiteral(" ") + time;
}

QString BarcodeAuditStatusWidget::getBarcodeAuditErrors(const BarcodeAudit& stamp) {
    // A code of 0 counts as no answer, just like a missing one, so an error text stored with it
    // does not show.
    if (!stamp.lastCodeHttp || *stamp.lastCodeHttp == 0)
        return {};
    // Code 500 with the text "Timeout" gives a line break and then "500 - Timeout"; without a text
    // nothing follows the dash.
    return QStringLiteral("\n") + QString::number(*stamp.lastCodeHttp) + QStringLiteral(" - ") +
           QString::fromStdString(stamp.lastErrorHttp.value_or(""));
}

QColor BarcodeAuditStatusWidget::getBarcodeAuditStatusColor(const BarcodeAudit& stamp) {
    // Tested first, so a blocked stamp is red whatever its attempts; otherwise 3 attempts give
    // orange, and 0 or no count gives green.
    if (stamp.status == barcode_audit_status::blocked)
        return kStampBlocked;
    return stampAttempts(stamp) > 0 ? kStampTried : kStampWaiting;
}

} // namespace quorvel
