/*
 * Keeps a scrollable column of detail lines in step with the latest configuration at little cost.
 * setConfig turns the details into lines and stops there if nothing differs from what is shown;
 * otherwise _showLines walks old and new lines side by side, reuses the widgets that fit and
 * builds the rest. _widgets, _shownLines and _lines share one index and are replaced together at
 * the end. A left press that reaches the list calls the tap handler, while a photo opens its own
 * enlarged view.
 */
#include "ui/scan/scan_ticket_top_details_list_widget.h"

#include "ui/common/control_scroll_area.h"
#include "ui/common/responsive_layout.h"
#include "ui/scan/enlarged_photo_dialog.h"
#include "ui/scan/scan_ticket_top_detail_widget.h"
#include "ui/scan/subscription_photo_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

namespace {

// A difference in any of these fields makes setConfig lay the lines out again, so a field that
// affects the drawing belongs here.
bool topListSameLine(const TopDetailLine& a, const TopDetailLine& b) {
    return a.title == b.title && a.subtitle == b.subtitle && a.iconAsset == b.iconAsset && a.icon == b.icon &&
           a.imageUrl == b.imageUrl && a.allowsMarkup == b.allowsMarkup && a.isBold == b.isBold &&
           a.isDivider == b.isDivider;
}

} // namespace

ScanTicketTopDetailsListWidget::ScanTicketTopDetailsListWidget(
    std::shared_ptr<ImageLoaderInterface> photoLoader, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _photoLoader(std::move(photoLoader)), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("scanTicketTopDetails"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 1);
    // No Tab stop: the "Ticket details" button opens what a tap here opens.
    _scroll = newControlScrollArea(this);
    _scroll->setObjectName(QStringLiteral("scanTicketTopDetailsScroll"));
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
    // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("scanTicketTopDetailsLines"));
    _column = new QVBoxLayout(_content);
    _column->setContentsMargins(5, 5, 5, 5);
    _column->setSpacing(0);
    _scroll->setWidget(_content);
    layout->addWidget(_scroll);
}

void ScanTicketTopDetailsListWidget::setConfig(const Config& config) {
    auto lines = topDetailLines(config.details);
    const bool mobile = ResponsiveLayout::isMobile(this);
    // The sizes are compared first, because std::equal takes its length from the new lines and
    // would otherwise run past the end of _lines.
    const bool same = lines.size() == _lines.size() && config.color == _color && mobile == _mobile &&
                      std::equal(lines.begin(), lines.end(), _lines.begin(), topListSameLine);
    // Unchanged lines are kept as they are: a photo is not fetched again at each redraw.
    if (same) {
        return;
    }
    _showLines(std::move(lines), config.color, mobile);
}

// Widgets are matched by position alone. From A, divider, B to A2, C, the first widget is reused
// if it can show A2, C is built new because a divider stood in its place, and the old divider and
// B are removed.
void ScanTicketTopDetailsListWidget::_showLines(std::vector<TopDetailLine> lines, const QColor& color,
                                                bool mobile) {
    // A line of the same kind as the one in its place takes the new texts there: a new widget costs a
    // polish and a layout, at every scan.
    const bool reusable = mobile == _mobile;
    // Deletes the layout items, including the final stretch, but not the widgets, which remain
    // children of _content and can be added again.
    while (QLayoutItem* item = _column->takeAt(0)) {
        delete item;
    }
    std::vector<QWidget*> widgets;
    std::vector<QPointer<ScanTicketTopDetailWidget>> shownLines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TopDetailLine& line = lines[i];
        const bool inPlace = reusable && i < _widgets.size() && _widgets[i];
        if (inPlace && line.isDivider && _lines[i].isDivider) {
            // Taking the widget leaves null in the old list, which marks it as kept for the
            // clean-up loop below.
            widgets.push_back(std::exchange(_widgets[i], nullptr));
            // A divider has an empty entry, so the two lists stay aligned.
            shownLines.emplace_back();
        } else if (inPlace && !line.isDivider && _shownLines[i] && _shownLines[i]->canShow(line, color)) {
            _shownLines[i]->showLine(line, color);
            widgets.push_back(std::exchange(_widgets[i], nullptr));
            shownLines.push_back(_shownLines[i]);
        } else if (line.isDivider) {
            auto* divider = new QWidget(_content);
            divider->setObjectName(QStringLiteral("scanTicketTopDetailDivider"));
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,128);"));
            widgets.push_back(divider);
            shownLines.emplace_back();
        } else {
            // The enlarged view starts from the photo already fetched, when it was.
            auto photo = std::make_shared<QPointer<SubscriptionPhotoWidget>>();
            std::function<void()> open;
            if (!line.imageUrl.isEmpty()) {
                // The address is copied, as the line belongs to a vector that is moved on later.
                // It stays right when the widget is reused, since canShow asks for the same
                // address.
                open = [this, photo, address = line.imageUrl] {
                    EnlargedPhotoDialog::showEnlargedImage(this, _photoLoader, address,
                                                           *photo ? (*photo)->image() : std::nullopt);
                };
            }
            // The callback has to exist before the widget that holds the photo, so it gets a
            // shared pointer that is filled just after. If the photo widget is gone by the time of
            // the tap, the dialog starts without an image.
            auto* widget = new ScanTicketTopDetailWidget(_photoLoader, line, color, open, _content);
            *photo = widget->photo();
            widgets.push_back(widget);
            shownLines.emplace_back(widget);
        }
        _column->addWidget(widgets.back());
    }
    // What is still here was not reused. It is hidden at once, and deleted when control returns to
    // the event loop.
    for (QWidget* old : _widgets) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    // Takes the spare height, so a few lines stay at the top and are not spread over the box.
    _column->addStretch(1);
    _widgets = std::move(widgets);
    _shownLines = std::move(shownLines);
    _lines = std::move(lines);
    _color = color;
    _mobile = mobile;
    update();
}

// The 10 is added back before the rule is asked: a height of 190 is judged as 200.
bool ScanTicketTopDetailsListWidget::overflows() const {
    // The box is `maxHeight` - 10 high.
    return topDetailsOverflow(height() + 10, _lines.size());
}

void ScanTicketTopDetailsListWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor border(255, 255, 255, 128);
    painter.fillRect(QRect(0, 0, width(), 1), border);
    // The lower border appears just when the lines do not fit, as a sign that the list goes on;
    // the upper one is drawn at every paint.
    if (overflows()) {
        painter.fillRect(QRect(0, height() - 1, width(), 1), border);
    }
}

// Acts on the press, not the release. Other buttons, or a list without a handler, get the default
// treatment, which lets the parent have the event.
void ScanTicketTopDetailsListWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && _onTap) {
        event->accept();
        _onTap();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace quorvel
