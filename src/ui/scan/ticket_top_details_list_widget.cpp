/*
 * Shows the top details of a scanned ticket as a scrolling column of lines. setConfig turns the
 * ticket and the display settings into lines, compares them with those on show and calls rebuild
 * only on a difference. rebuild replaces all the widgets of the column and links each photo to its
 * enlarged view. Painting adds the borders, the bottom one depending on the number of lines held.
 */
#include "ui/scan/ticket_top_details_list_widget.h"

#include "core/platform/clock.h"
#include "core/platform/service_locator.h"
#include "ui/common/responsive_layout.h"
#include "ui/config/settings_manager.h"
#include "ui/scan/ticket_top_details_enlarged_photo.h"
#include "ui/scan/ticket_top_details_line_widget.h"
#include "ui/scan/ticket_top_details_photo_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Compares each field of TopDetailLine; a field added there must be added here too, or a change in
// it alone would leave the old widgets on show.
bool topListSameLine(const TopDetailLine& a, const TopDetailLine& b) {
    return a.title == b.title && a.subtitle == b.subtitle && a.iconAsset == b.iconAsset && a.icon == b.icon &&
           a.imageUrl == b.imageUrl && a.allowsMarkup == b.allowsMarkup && a.isBold == b.isBold &&
           a.isDivider == b.isDivider;
}

} // namespace

ScanTicketTopDetailsListWidget::ScanTicketTopDetailsListWidget(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("scanTicketTopDetails"));
    auto& locator = ServiceLocator::instance();
    _settings = locator.get<SettingsManager>();
    _clock = locator.get<Clock>();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 1);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("scanTicketTopDetailsScroll"));
    // The content follows the width of the viewport, which matters as the horizontal bar is
    // switched off.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                       "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                       "QScrollBar::handle:vertical { background: rgba(255,255,255,160); border-radius: 4px; "
                       "min-height: 20px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    // Created without a parent: setWidget below hands it to the scroll area, which then owns it.
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("scanTicketTopDetailsLines"));
    _column = new QVBoxLayout(_content);
    _column->setContentsMargins(5, 5, 5, 5);
    _column->setSpacing(0);
    _scroll->setWidget(_content);
    layout->addWidget(_scroll);
}

void ScanTicketTopDetailsListWidget::setConfig(const Config& config) {
    TopDetailsSettings settings;
    settings.showDetails = _settings->getDisplayShowDetailsEnable();
    settings.priceDetails = _settings->getDisplayPriceDetailsEnable();
    settings.seatDetails = _settings->getDisplaySeatDetailsEnable();
    settings.expiryAlertDays = _settings->getDelayBeforeExpirationDateAlert();
    auto lines = topDetailLines(config.ticket, config.surveyOption, config.proofNeeded, settings,
                                DateTime::now(*_clock), lastSurveyTitle);
    const bool mobile = ResponsiveLayout::isMobile(this);
    // The sizes are compared first because std::equal gets no end for the second range and would
    // read past a shorter _lines. The colour and the mobile layout count as well, so a change of
    // either rebuilds lines whose texts are equal.
    const bool same = lines.size() == _lines.size() && config.color == _color && mobile == _mobile &&
                      std::equal(lines.begin(), lines.end(), _lines.begin(), topListSameLine);
    // Unchanged lines are kept as they are: a photo is not fetched again at each redraw.
    if (same) {
        return;
    }
    _lines = std::move(lines);
    _color = config.color;
    _mobile = mobile;
    rebuild();
}

void ScanTicketTopDetailsListWidget::rebuild() {
    // takeAt hands over the layout item but not its widget, so both are disposed of. The widget is
    // hidden at once and deleted later by the event loop, which keeps it valid for an event still
    // being handled. The closing stretch is an item without a widget.
    while (QLayoutItem* item = _column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const auto& line : _lines) {
        if (line.isDivider) {
            auto* divider = new QWidget(_content);
            divider->setObjectName(QStringLiteral("scanTicketTopDetailDivider"));
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,128);"));
            _column->addWidget(divider);
            continue;
        }
        // The enlarged view starts from the photo already fetched, when it was.
        auto photo = std::make_shared<QPointer<SubscriptionPhotoWidget>>();
        // Stays empty for a line without an image address, which leaves that line with no tap
        // action.
        std::function<void()> open;
        if (!line.imageUrl.isEmpty()) {
            open = [this, photo, address = line.imageUrl] {
                EnlargedPhotoDialog::showEnlargedImage(this, address,
                                                       *photo ? (*photo)->image() : std::nullopt);
            };
        }
        // The tap action is needed before the photo widget exists, so it holds a shared slot that
        // is filled just after the construction. The image is read at the tap, not now, and the
        // QPointer turns null if the photo widget has been deleted.
        auto* widget = new ScanTicketTopDetailWidget(line, _color, open, _content);
        *photo = widget->photo();
        _column->addWidget(widget);
    }
    _column->addStretch(1);
    update();
}

// Adds back the 10 that topDetailsOverflow takes off, so the widget's own height is what gets
// compared: with 3 lines, a height of up to 214 counts as overflowing.
bool ScanTicketTopDetailsListWidget::overflows() const {
    // The box is `maxHeight` - 10 high.
    return topDetailsOverflow(height() + 10, _lines.size());
}

void ScanTicketTopDetailsListWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor border(255, 255, 255, 128);
    painter.fillRect(QRect(0, 0, width(), 1), border);
    if (overflows()) {
        painter.fillRect(QRect(0, height() - 1, width(), 1), border);
    }
}

// Without a callback, or with another button, the press goes to QWidget, which ignores it and so
// lets the parent have it.
void ScanTicketTopDetailsListWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && _onTap) {
        event->accept();
        _onTap();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace quorvel
