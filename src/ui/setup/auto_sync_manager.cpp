/*
 * Shows a button that opens the ticket download for the current day, or collapses to an empty
 * hidden widget. The settings are read once, in the constructor, and not kept, so a later change
 * needs a new widget. A tap finds the navigator, reads its clock and pushes the route with the
 * bounds from todayBounds.
 */
#include "ui/setup/auto_sync_manager.h"

#include "core/application/persistence/settings_manager.h"
#include "core/platform/clock.h"
#include "ui/common/main_action_button_with_icon_widget.h"
#include "ui/l10n/s.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"

#include <QDateTime>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int kReloadButtonWidth = 300;
constexpr int kReloadButtonHeight = 75;
} // namespace

AutoSyncManager::AutoSyncManager(const std::shared_ptr<SettingsManager>& settings, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("autoSyncManager"));
    const bool shown = settings->getAutoReloadTodayDataEnable() && !settings->getDownloadByShowAsked();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!shown) {
        setVisible(false);
        // No button is built in this case, so making the widget visible later would show nothing.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return;
    }
    auto* button = new MainActionButtonWithIconWidget(
        S::maybeOf(parent).value_or(S{}).autoReloadTodayData(), QStringLiteral("assets/icones/renew.svg"),
        [this] { _navigateToTodayDownload(); }, true, false, this);
    button->setObjectName(QStringLiteral("autoReloadTodayButton"));
    button->setFixedSize(kReloadButtonWidth, kReloadButtonHeight);
    layout->addWidget(button);
}

// Reduces the instant to its local calendar date, then builds both bounds from that date, so every
// instant of one local day gives the same pair.
QVariantMap AutoSyncManager::todayBounds(std::int64_t nowMicros) {
    // Milliseconds are cut, never rounded: 23:59:59.9 stays on its own day.
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMicros / 1000).toLocalTime().date();
    return {{QStringLiteral("start"), QDateTime(today, QTime(0, 0, 0))},
            {QStringLiteral("end"), QDateTime(today, QTime(23, 59, 59))}};
}

void AutoSyncManager::_navigateToTodayDownload() {
    Navigator* navigator = Navigator::of(this);
    // Without a navigator above this widget there is neither a clock nor a route stack, and the
    // tap does nothing.
    if (!navigator) {
        return;
    }
    // The clock is read at the tap, so a button left on screen past midnight opens the new day.
    const std::int64_t now = navigator->services().clock->nowMicros();
    navigator->push(QString(RouteName::downloadTickets), todayBounds(now));
}

} // namespace quorvel
