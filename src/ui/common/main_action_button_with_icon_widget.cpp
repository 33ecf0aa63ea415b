#include "ui/common/main_action_button_with_icon_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"

#include <QLabel>

#include <algorithm>

namespace quorvel {

MainActionButtonWithIconWidget::MainActionButtonWithIconWidget(const QString& label, const QString& iconAsset,
                                                               std::function<void()> action, bool enabled,
                                                               bool takesFocus, QWidget* parent)
    : StyledActionButton(label, std::move(action), enabled, takesFocus,
                         enabled ? CustomTheme::outlinedButton() : CustomTheme::outlinedButtonInactive(),
                         parent),
      _iconAsset(iconAsset), _icon(new PlainLabel(this)), _text(new PlainLabel(label, this)) {
    setObjectName(QStringLiteral("mainActionButtonWithIcon"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The button paints only its frame; the two cells show the icon and the label.
    setText(QString());
    _icon->setObjectName(QStringLiteral("buttonIcon"));
    _icon->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _icon->setPixmap(svg_icon::pixmap(iconAsset, kIconSize, CustomTheme::white, devicePixelRatioF()));
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    _icon->setStyleSheet(QStringLiteral("background: transparent;"));
    _text->setObjectName(QStringLiteral("buttonLabel"));
    _text->setAlignment(Qt::AlignCenter);
    _text->setAttribute(Qt::WA_TransparentForMouseEvents);
    _text->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(buttonStyle().text.name()));
}

QRect MainActionButtonWithIconWidget::iconCellRect() const {
    const QRect inner = innerRect();
    return QRect(inner.left(), inner.top(), inner.width() / 10, inner.height());
}

QRect MainActionButtonWithIconWidget::labelCellRect() const {
    const QRect inner = innerRect();
    const int iconWidth = inner.width() / 10;
    return QRect(inner.left() + iconWidth, inner.top(), inner.width() - iconWidth, inner.height());
}

QSizeF MainActionButtonWithIconWidget::labelRoom() const {
    // Where the icon overflows its cell, the centred text keeps clear of it on both sides, with a small gap.
    constexpr int gap = 6;
    const int overflow = std::max(0, kIconSize - iconCellRect().width()) + gap;
    const QSize cell = labelCellRect().size();
    return QSizeF(std::max(0, cell.width() - 2 * overflow), cell.height());
}

void MainActionButtonWithIconWidget::labelFitted() {
    _text->setFont(font());
    _text->setGeometry(labelCellRect());
    // The icon keeps its size; in a cell narrower than the icon it overflows towards the label's centred
    // text rather than over the button's own margin.
    const QRect cell = iconCellRect();
    const int width = std::max(cell.width(), kIconSize);
    const int left = std::max(innerRect().left(), cell.right() + 1 - width);
    _icon->setGeometry(left, cell.top(), width, cell.height());
}

} // namespace quorvel
