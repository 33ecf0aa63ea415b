/*
 * Draws a push button as a raised card, with two wrapping labels laid out inside it in place of
 * the button's own text. The constructor fixes the texts, the colours and the callback; after
 * that, focus and the pressed state choose the border and the fill in paintEvent. Because the
 * labels wrap, the size hints get their height from heightForWidth, which asks the layout.
 */
#include "ui/scan/scan_choice_card_widget.h"

#include "ui/common/plain_label.h"
#include "ui/theme/custom_theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr qreal kChoiceCardRadius = 6;
// Room under the card for its shadow.
constexpr int kChoiceCardShadow = 3;
} // namespace

ScanChoiceCardWidget::ScanChoiceCardWidget(const Look& look, std::function<void()> onTap, QWidget* parent)
    : QPushButton(parent), _background(QColor::fromRgba(look.background)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10 + kChoiceCardShadow);
    column->setSpacing(4);
    const auto text = [&](const QString& value, const QString& name, const QString& style) {
        auto* label = new PlainLabel(value, this);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setStyleSheet(style);
        // The label lets the mouse through, so a press on the text reaches the button under it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
        return label;
    };
    _title = text(look.title, QStringLiteral("choiceCardTitle"),
                  QStringLiteral("font-size: 15px; color: %1;").arg(CustomTheme::textDark.name()));
    _subtitle =
        text(look.subtitle, QStringLiteral("choiceCardSubtitle"),
             QStringLiteral("font-size: 13px; color: %1;").arg(QColor::fromRgba(look.subtitleColor).name()));
    _subtitle->setVisible(!look.subtitle.isEmpty());
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) {
            onTap();
        }
    });
}

QString ScanChoiceCardWidget::title() const {
    return _title->text();
}

QString ScanChoiceCardWidget::subtitle() const {
    return _subtitle->text();
}

QSize ScanChoiceCardWidget::sizeHint() const {
    // At least 320 wide: a layout that asks for 280 gets 320, one that asks for 400 keeps 400. The
    // height is then taken at that same width.
    const int width = std::max(320, layout()->sizeHint().width());
    return {width, heightForWidth(width)};
}

QSize ScanChoiceCardWidget::minimumSizeHint() const {
    // As tall as at its preferred width: a list of cards is not squeezed into one that scrolls for nothing.
    return {200, sizeHint().height()};
}

int ScanChoiceCardWidget::heightForWidth(int width) const {
    // The labels wrap: the layout knows how tall they are at this width.
    return layout()->totalHeightForWidth(width);
}

void ScanChoiceCardWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In a widget of 320 by 60 the card spans 1 to 319 across and 1 to 56 down. Its shadow, the
    // same shape 2 lower, ends at 58 and is not clipped.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1 - kChoiceCardShadow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CustomTheme::border);
    painter.drawRoundedRect(card.translated(0, kChoiceCardShadow - 1), kChoiceCardRadius, kChoiceCardRadius);
    painter.setPen(QPen(hasFocus() ? CustomTheme::teal : CustomTheme::border, 1));
    painter.setBrush(isDown() ? CustomTheme::background : _background);
    painter.drawRoundedRect(card, kChoiceCardRadius, kChoiceCardRadius);
}

} // namespace quorvel
