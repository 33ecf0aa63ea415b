/*
 * Draws the header of a scan result as a white rounded pill, with an icon on the left and a title
 * and detail line beside it. The constructor builds the child widgets once, without content.
 * setConfig then gathers the ticket, survey, device, settings and clock into one
 * ScanStatusHeaderState, asks the header rules for colour, icon and texts, and writes them into
 * those same widgets. The colour it settles on stays in _color for statusColor, so that getter
 * tells something only after a first setConfig. paintEvent paints just the background, and the
 * child widgets draw themselves over it.
 */
#include "ui/scan/scan_status_header_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/domain/enum/ticket_status.h"
#include "core/platform/clock.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/style_sheet.h"
#include "ui/l10n/s.h"
#include "ui/scan/scan_status_header_rules.h"
#include "ui/scan/survey_status_text.h"
#include "ui/scan/ticket_result_panel_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

ScanStatusWidget::ScanStatusWidget(std::shared_ptr<ScanTicketManager> scanTicketManager,
                                   std::shared_ptr<SettingsManager> settings, std::shared_ptr<Clock> clock,
                                   QWidget* parent)
    : QWidget(parent), _scanTicketManager(std::move(scanTicketManager)), _settings(std::move(settings)),
      _clock(std::move(clock)) {
    setObjectName(QStringLiteral("scanStatusHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(6);
    _icon = new ResultIconWidget(50, this);
    _icon->setObjectName(QStringLiteral("scanResultIcon"));
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    _title = new PlainLabel(this);
    _title->setObjectName(QStringLiteral("scanResultStatus"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    _detail = new PlainLabel(this);
    _detail->setObjectName(QStringLiteral("scanResultDetail"));
    _detail->setAlignment(Qt::AlignCenter);
    _detail->setWordWrap(true);
    // Equal stretches above, between and below the two labels share out the spare height.
    column->addStretch(1);
    column->addWidget(_title);
    column->addStretch(1);
    column->addWidget(_detail);
    column->addStretch(1);
    row->addLayout(column, 1);
}

// Chooses between the ticket's own result and the survey manager's display status. Without an
// option, a missing ticket gives no verdict at all, whereas with an option the survey manager is
// asked even for a null ticket.
std::optional<ResultDisplayStatus> ScanStatusWidget::headerVerdict(const Ticket* ticket,
                                                                   const SurveyOption* option,
                                                                   const ScanTicketManager& manager) {
    if (!option) {
        if (!ticket) {
            return std::nullopt;
        }
        // A refused ticket goes through the survey manager with or without an option, so it is
        // sorted out before getResultDisplay in both branches.
        if (ticket->status == TicketStatus::refused) {
            return SurveyManager::getTicketDisplayStatus(ticket, nullptr, manager);
        }
        return manager.getResultDisplay(*ticket);
    }
    if (!ticket || ticket->status == TicketStatus::refused) {
        return SurveyManager::getTicketDisplayStatus(ticket, option, manager);
    }
    // An absent list and an empty one both mean there is nothing to choose. With an option set, a
    // ticket neither valid nor refused with one rule offered shows its own result; the same ticket
    // with an empty list shows the survey's.
    const auto& offered = ticket->idxZoneRulesWithRemainingPass;
    if (offered && !offered->empty() && ticket->status != TicketStatus::valid) {
        return manager.getResultDisplay(*ticket);
    }
    return SurveyManager::getTicketDisplayStatus(ticket, option, manager);
}

void ScanStatusWidget::setConfig(const Config& config) {
    const S s = S::of(this);
    ScanStatusHeaderState state;
    state.ticket = config.ticket;
    state.surveyOption = config.surveyOption;
    state.device = config.device;
    state.verdict = headerVerdict(config.ticket, config.surveyOption, *_scanTicketManager);
    state.stampStatus = config.displayStampStatusResult;
    state.isBlockingSurveyActive = config.isBlockingSurveyActive;
    state.offlineEntryValidated = config.offlineEntryValidated;
    // The blocking flag is enough by itself, so the option passed on here may be null. In the
    // other cases the state keeps its default survey text.
    if (config.isBlockingSurveyActive || config.surveyOption) {
        state.surveyStatusText =
            surveyStatusText(s, SurveyManager::getStatusText(config.ticket, config.surveyOption,
                                                             config.isBlockingSurveyActive));
    }
    state.expiryAlertDays = _settings->getDelayBeforeExpirationDateAlert();
    // The time is read once into the state, so the colour, icon and texts below are all decided
    // for the same instant.
    state.now = DateTime::now(*_clock);

    _color = QColor::fromRgba(scanStatusColor(state));
    const ScanStatusDetail detail = scanStatusDetail(state);
    const ScanStatusDetailStyle detailStyle = scanStatusDetailStyle(state, detail);
    const QColor detailColor = QColor::fromRgba(detailStyle.color);
    _icon->setIcon(scanStatusIcon(state), _color);

    const bool desktop = ResponsiveLayout::isDesktop(this);
    // Both layouts leave the icon the same room: 300 - 24 of margins - 6 of spacing - 200 of
    // column is 70, and 350 - 24 - 6 - 250 is 70 too. Change the widths together.
    setFixedSize(desktop ? 350 : 300, config.isBlockingSurveyActive ? 80 : 76);
    const int columnWidth = desktop ? 250 : 200;
    _title->setFixedWidth(columnWidth);
    _detail->setFixedWidth(columnWidth);
    const qreal titleSize = ResponsiveLayout::getResponsiveFontSize(this, 18);
    const qreal detailSize = ResponsiveLayout::getResponsiveFontSize(this, 12);
    setStyleSheetIfChanged(_title, QStringLiteral("color: %1; font-size: %2px; font-weight: bold;")
                                       .arg(_color.name())
                                       .arg(int(titleSize)));
    setStyleSheetIfChanged(_detail,
                           QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                               .arg(detailColor.name())
                               .arg(int(detailSize))
                               .arg(detailStyle.bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    // At most two lines of title, cut with an ellipsis.
    QString title = scanStatusTitle(state);
    // Only explicit line breaks count here: "A\nB\nC" becomes "A\nB…". Lines made by word wrap are
    // held back by the maximum height below.
    QStringList lines = title.split(QLatin1Char('\n'));
    if (lines.size() > 2) {
        lines = lines.mid(0, 2);
        lines.last() += QStringLiteral("…");
        title = lines.join(QLatin1Char('\n'));
    }
    _title->setText(title);
    // Room for two lines at 1.3 times the font size, plus 2 pixels: a size of 18 gives int(46.8) +
    // 2 = 48.
    _title->setMaximumHeight(int(titleSize * 1.3 * 2) + 2);
    _detail->setText(detail.text);
    _detail->setVisible(!detail.text.isEmpty());
    update();
}

void ScanStatusWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Half the height makes the ends full half circles: 38 for a height of 76, 40 for 80. The cap
    // of 40 would only take effect on a pill higher than 80.
    const qreal radius = std::min<qreal>(40, height() / 2.0);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace quorvel
