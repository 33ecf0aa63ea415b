/*
 * Lays out one detail line as a white card with an icon, one or two texts and, when the line has
 * an image address, a photo. The constructor picks the kind of widget for each text, markup or
 * label, and that choice is fixed from then on. An owner that wants to reuse the widget asks
 * canShow first and then calls showLine, which swaps texts and icon in place. Texts of two-text
 * lines are kept in full in _elided, and the event filter cuts them again whenever their label
 * changes width.
 */
#include "ui/scan/scan_ticket_top_detail_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/result_icon_widget.h"
#include "ui/common/svg_icon.h"
#include "ui/scan/html_text_widget.h"
#include "ui/scan/subscription_photo_widget.h"
#include "ui/theme/custom_theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

// A single '<' is enough when the line allows markup: "Row <b>3</b>" becomes a markup widget, "Row
// 3" a label. Without permission the text is shown literally.
bool topLineIsMarkup(const TopDetailLine& line, const QString& text) {
    return line.allowsMarkup && text.contains(QLatin1Char('<'));
}

} // namespace

// The last four characters are replaced: "ticket.ico" becomes "ticket.svg". Other names pass
// unchanged.
QString ScanTicketTopDetailWidget::drawingOf(const QString& iconAsset) {
    if (iconAsset.endsWith(QStringLiteral(".ico"))) {
        return iconAsset.left(iconAsset.size() - 4) + QStringLiteral(".svg");
    }
    return iconAsset;
}

ScanTicketTopDetailWidget::ScanTicketTopDetailWidget(std::shared_ptr<ImageLoaderInterface> photoLoader,
                                                     const TopDetailLine& line, const QColor& color,
                                                     std::function<void()> onImageTap, QWidget* parent)
    : QWidget(parent), _line(line), _color(color) {
    setObjectName(QStringLiteral("scanTicketTopDetail"));
    // Decided once: the photo goes under the row on mobile and at its right end otherwise, and
    // showLine does not move it.
    const bool mobile = ResponsiveLayout::isMobile(parent ? parent : this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(_buildLeftIcon(line, color), 0, Qt::AlignTop);
    row->addWidget(_buildTextContent(line), 1);
    outer->addLayout(row);
    if (!line.imageUrl.isEmpty()) {
        // The colour and the address go into the photo here, which is why canShow insists on the
        // same ones for a line with a photo.
        _photo = new SubscriptionPhotoWidget(std::move(photoLoader), line.imageUrl, color,
                                             std::move(onImageTap), this);
        if (mobile) {
            outer->addWidget(_photo, 0, Qt::AlignHCenter);
        } else {
            row->addWidget(_photo, 0, Qt::AlignVCenter);
        }
    }
}

QWidget* ScanTicketTopDetailWidget::_buildLeftIcon(const TopDetailLine& line, const QColor& color) {
    _icon = new PlainLabel(this);
    _icon->setObjectName(QStringLiteral("scanTicketTopDetailIcon"));
    _icon->setFixedSize(50, 50);
    _icon->setStyleSheet(QStringLiteral("background: white;"));
    _setIcon(line, color);
    return _icon;
}

// A named asset wins over the line's icon value. The label is reused by showLine, so each branch
// sets alignment, margins and content again.
void ScanTicketTopDetailWidget::_setIcon(const TopDetailLine& line, const QColor& color) {
    const qreal ratio = devicePixelRatioF();
    if (!line.iconAsset.isEmpty()) {
        // Tested on the name as given, before drawingOf: an ".ico" asset is drawn from its SVG but
        // still sits at the top of the box.
        _icon->setAlignment(line.iconAsset.endsWith(QStringLiteral("svg")) ? Qt::AlignCenter
                                                                           : Qt::AlignTop | Qt::AlignHCenter);
        // Margins of 10 leave 30 x 30 of the 50 x 50 box for a drawing of 25.
        _icon->setContentsMargins(10, 10, 10, 10);
        _icon->setPixmap(svg_icon::pixmap(drawingOf(line.iconAsset), 25, color, ratio));
        return;
    }
    _icon->setAlignment(Qt::AlignCenter);
    _icon->setContentsMargins(0, 0, 0, 0);
    if (line.icon != ResultIcon::none) {
        _icon->setPixmap(ResultIconWidget::pixmap(line.icon, 25, color, ratio));
    } else {
        _icon->clear();
    }
}

// Compares what was fixed at construction: the number of texts, label or markup for each, the
// weight and the photo. Going from "Seat <b>4</b>" to "Seat 5" needs another widget, even though
// both are one text. A new colour alone is fine without a photo, as just the icon uses it.
bool ScanTicketTopDetailWidget::canShow(const TopDetailLine& line, const QColor& color) const {
    const auto single = [](const TopDetailLine& l) { return l.title.isEmpty() || l.subtitle.isEmpty(); };
    const auto markup = [](const TopDetailLine& l) {
        return std::make_pair(topLineIsMarkup(l, l.title), topLineIsMarkup(l, l.subtitle));
    };
    // A photo keeps its fetch and its colour; a divider is no line.
    return !line.isDivider && !_line.isDivider && line.imageUrl == _line.imageUrl &&
           (line.imageUrl.isEmpty() || color == _color) && line.isBold == _line.isBold &&
           single(line) == single(_line) && markup(line) == markup(_line);
}

// Calling it without canShow can ask for a second text that was not built, and at(1) then throws.
void ScanTicketTopDetailWidget::showLine(const TopDetailLine& line, const QColor& color) {
    if (line.iconAsset != _line.iconAsset || line.icon != _line.icon || color != _color) {
        _setIcon(line, color);
    }
    if (line.title.isEmpty() || line.subtitle.isEmpty()) {
        _setText(_texts.at(0), line.title.isEmpty() ? line.subtitle : line.title);
    } else {
        _setText(_texts.at(0), line.title);
        _setText(_texts.at(1), line.subtitle);
    }
    // Stored last: the icon test needs the old values, and _setText reads _line.isBold, which
    // canShow has required to be equal.
    _line = line;
    _color = color;
}

// The holder is one of _texts, so what is not a markup widget is a label and the static cast below
// holds.
void ScanTicketTopDetailWidget::_setText(QWidget* holder, const QString& text) {
    if (auto* html = qobject_cast<HtmlTextWidget*>(holder)) {
        const qreal size =
            ResponsiveLayout::getResponsiveFontSize(parentWidget() ? parentWidget() : this, 12);
        html->setHtml(text, {CustomTheme::textDark, size, 1.2, _line.isBold});
        return;
    }
    auto* label = static_cast<QLabel*>(holder);
    for (auto& elided : _elided) {
        if (elided.label == label) {
            // The full text is stored before it is cut, so a later, wider label can show more of
            // it again.
            elided.text = text;
            _elide(label, text);
            return;
        }
    }
    // Reached by the label of a one-text line, which wraps and has no entry in _elided.
    label->setText(text);
}

void ScanTicketTopDetailWidget::_elide(QLabel* label, const QString& text) {
    // Before the first layout a label may have next to no width; 10 pixels is the least it is cut
    // for.
    const int room = std::max(10, label->width());
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, room));
}

QWidget* ScanTicketTopDetailWidget::_buildTextContent(const TopDetailLine& line) {
    auto* content = new QWidget(this);
    content->setMinimumWidth(200);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    const qreal size = ResponsiveLayout::getResponsiveFontSize(parentWidget() ? parentWidget() : this, 12);
    const QString style = QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                              .arg(CustomTheme::textDark.name())
                              .arg(int(size))
                              .arg(line.isBold ? QStringLiteral("bold") : QStringLiteral("normal"));
    const bool single = line.title.isEmpty() || line.subtitle.isEmpty();
    const auto addText = [&](const QString& text, const QString& name, bool twoLines) {
        if (topLineIsMarkup(line, text)) {
            auto* html = new HtmlTextWidget(content);
            html->setObjectName(name);
            html->setHtml(text, {CustomTheme::textDark, size, 1.2, line.isBold});
            column->addWidget(html);
            _texts.push_back(html);
            return;
        }
        auto* label = new PlainLabel(content);
        label->setObjectName(name);
        label->setStyleSheet(style);
        // The label's width must not follow its text, or cutting the text would change the width
        // it was cut for.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        if (twoLines) {
            label->setWordWrap(true);
            label->setText(text);
            // Room for two lines and 2 pixels more: a line spacing of 15 gives 32. Further lines
            // are clipped.
            label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
        } else {
            label->setText(text);
            _elided.push_back({label, text});
            // Elided on the label's own resize: the line's resize comes before its layout has placed the
            // labels.
            label->installEventFilter(this);
        }
        column->addWidget(label);
        _texts.push_back(label);
    };
    column->addStretch(1);
    if (single) {
        const QString text = line.title.isEmpty() ? line.subtitle : line.title;
        addText(text, QStringLiteral("scanTicketTopDetailTitle"), true);
    } else {
        addText(line.title, QStringLiteral("scanTicketTopDetailTitle"), false);
        addText(line.subtitle, QStringLiteral("scanTicketTopDetailSubtitle"), false);
    }
    column->addStretch(1);
    return content;
}

// A resize event arrives with the new width already set, so _elide measures the right room. The
// event is passed on, not swallowed.
bool ScanTicketTopDetailWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        for (const auto& [label, text] : _elided) {
            if (label == watched) {
                _elide(label, text);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScanTicketTopDetailWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::white);
    // Drawn 5 and 3 pixels in; the layout margins of 8 and 6 keep the content inside the card.
    painter.drawRoundedRect(QRectF(rect()).adjusted(5, 3, -5, -3), 5, 5);
}

} // namespace quorvel
