/*
 * Lays out the reload and scan buttons in a translucent overlay and paints a fade of the page
 * colour behind them. The arrangement is fixed in the constructor, so a change between mobile and
 * wide needs a new widget. The owner asks buttonsHeight() how much room to leave below its
 * content.
 */
#include "ui/shell/menu_scan_area_widget.h"

#include "ui/common/main_action_button_with_icon_widget.h"
#include "ui/l10n/s.h"
#include "ui/setup/auto_sync_manager.h"
#include "ui/theme/custom_theme.h"

#include <QBoxLayout>
#include <QLinearGradient>
#include <QPainter>

namespace quorvel {

namespace {

// Height of the fade above the buttons.
constexpr int kScanAreaFade = 24;
constexpr int kScanAreaMargin = 16;

} // namespace

MenuScanAreaWidget::MenuScanAreaWidget(const std::shared_ptr<SettingsManager>& settings, bool mobile,
                                       std::function<void()> onScan, QWidget* parent)
    : QWidget(parent), _mobile(mobile), _buttons(new QWidget(this)) {
    setObjectName(QStringLiteral("menuScanArea"));
    setAttribute(Qt::WA_TranslucentBackground);

    auto* reload = new AutoSyncManager(settings, _buttons);
    _scanButton = new MainActionButtonWithIconWidget(S::of(parent ? parent : this).scan(),
                                                     QStringLiteral("assets/icones/scanner.svg"),
                                                     std::move(onScan), true, true, _buttons);
    _scanButton->setObjectName(QStringLiteral("scanButton"));
    _scanButton->setFixedSize(scanButtonSize);

    QBoxLayout* buttons = nullptr;
    if (_mobile) {
        buttons = new QVBoxLayout(_buttons);
        buttons->addWidget(reload, 0, Qt::AlignHCenter);
        buttons->addWidget(_scanButton, 0, Qt::AlignHCenter);
    } else {
        buttons = new QHBoxLayout(_buttons);
        buttons->addStretch(1);
        buttons->addWidget(reload, 0, Qt::AlignBottom);
        buttons->addWidget(_scanButton, 0, Qt::AlignBottom);
    }
    buttons->setContentsMargins(kScanAreaMargin, 0, kScanAreaMargin, kScanAreaMargin);
    buttons->setSpacing(12);

    auto* layout = new QVBoxLayout(this);
    // The top margin keeps the buttons below the first part of the fade.
    layout->setContentsMargins(0, kScanAreaFade, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buttons);
}

// Counts the buttons and their bottom margin but not the fade above: the wide row is at least 75 +
// 16 = 91 pixels high.
int MenuScanAreaWidget::buttonsHeight() const {
    return _buttons->sizeHint().height();
}

void MenuScanAreaWidget::paintEvent(QPaintEvent*) {
    // The page fades out under the buttons, so an entry scrolled beneath them reads as covered, not cut.
    QPainter painter(this);
    QColor clear = CustomTheme::background;
    clear.setAlpha(0);
    // The fade ends at 48 pixels, twice the top margin: half opaque at 24, where the buttons
    // begin, and solid from 48 down.
    QLinearGradient fade(0, 0, 0, kScanAreaFade * 2);
    fade.setColorAt(0, clear);
    fade.setColorAt(1, CustomTheme::background);
    painter.fillRect(rect(), fade);
}

} // namespace quorvel
