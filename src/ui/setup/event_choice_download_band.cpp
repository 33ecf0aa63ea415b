/*
 * Paints the fading band and keeps one download button in its row, replacing the button when its
 * enabled state changes and laying the row out again after each change.
 */
#include "ui/setup/event_choice_download_band.h"

#include "ui/common/main_action_button_widget.h"
#include "ui/l10n/localization.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

namespace quorvel {

EventChoiceDownloadBand::EventChoiceDownloadBand(std::function<void()> onDownload, QWidget* parent)
    : QWidget(parent), _onDownload(std::move(onDownload)), _row(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("eventDownloadBand"));
    setFixedHeight(kHeight);
    _row->setContentsMargins(16, 30, 24, 14);
    setButtonEnabled(false);
}

// The constructor's call passes the guard although the state is already false, because no button
// exists yet.
void EventChoiceDownloadBand::setButtonEnabled(bool enabled) {
    if (_button && _enabled == enabled)
        return;
    _enabled = enabled;
    auto* button = new MainActionButtonWidget(
        S::of(this).download(),
        [this] {
            if (_onDownload)
                _onDownload();
        },
        enabled, true, this);
    button->setObjectName(QStringLiteral("eventDownloadButton"));
    button->setFixedSize(380, 70);
    // The old button is hidden at once but deleted later, so a call made from within its own click
    // stays valid.
    if (_button) {
        _row->removeWidget(_button);
        _button->hide();
        _button->deleteLater();
    }
    _button = button;
    placeButton();
}

void EventChoiceDownloadBand::setCentred(bool centred) {
    if (_centred == centred)
        return;
    _centred = centred;
    placeButton();
}

void EventChoiceDownloadBand::placeButton() {
    // Deleting a layout item leaves its widget alive, so the button survives being laid out again.
    // One stretch before it pushes it to the right, a second one after it centres it.
    while (_row->count() > 0)
        delete _row->takeAt(0);
    _row->addStretch(1);
    _row->addWidget(_button);
    if (_centred)
        _row->addStretch(1);
}

void EventChoiceDownloadBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient fade(0, 0, 0, height());
    QColor clear = CustomTheme::background;
    clear.setAlpha(0);
    fade.setColorAt(0, clear);
    // At a height of 120 the fade is complete 54 pixels from the top; below that the list is fully
    // covered.
    fade.setColorAt(0.45, CustomTheme::background);
    fade.setColorAt(1, CustomTheme::background);
    painter.fillRect(rect(), fade);
}

} // namespace quorvel
