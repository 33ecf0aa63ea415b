#include "ui/setup/auto_sync_manager.h"

#include "core/platform/service_locator.h"
#include "ui/common/main_action_button_with_icon_widget.h"
#include "ui/config/settings_manager.h"
#include "ui/l10n/s.h"
#include "ui/shell/navigator.h"

#include <QVBoxLayout>

namespace quorvel {

// A first version: the button opens the ticket download; the download of today's data comes with it.
AutoSyncManager::AutoSyncManager(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("autoSyncManager"));
    auto settings = ServiceLocator::instance().get<SettingsManager>();
    const bool shown = settings->getAutoReloadTodayDataEnable() && !settings->getDownloadByShowAsked();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!shown) {
        setVisible(false);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return;
    }
    auto* button = new MainActionButtonWithIconWidget(
        S::maybeOf(parent).value_or(S{}).autoReloadTodayData(), QStringLiteral("assets/icones/renew.svg"),
        [this] {
            if (Navigator* navigator = Navigator::of(this))
                navigator->push(QStringLiteral("/download_tickets"));
        },
        true, false, this);
    button->setObjectName(QStringLiteral("autoReloadTodayButton"));
    layout->addWidget(button);
}

} // namespace quorvel
