/*
 * Builds a fixed-size button whose label and icon are two child labels laid over it, with the
 * button's own text left empty. The constructor hands the action and the adjusted menu style to
 * the base class and dresses the children. labelRoom and labelFitted split the same inner
 * rectangle, so a change to the icon size or gap must reach both or the text is measured for a
 * width it does not get.
 */
#include "ui/common/menu_action_button_with_icon_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"

#include <QLabel>

namespace quorvel {

namespace {

constexpr QSize kMenuButtonSize{130, 30};
constexpr int kMenuButtonGap = 4;

CustomTheme::ButtonStyle menuButtonStyle() {
    CustomTheme::ButtonStyle style = CustomTheme::outlinedButtonMenu();
    style.fontPixelSize = 13;
    style.horizontalPadding = 8;
    return style;
}

} // namespace

MenuActionButtonWithIconWidget::MenuActionButtonWithIconWidget(const QString& label, const QString& iconAsset,
                                                               std::function<void()> action, bool enabled,
                                                               bool takesFocus, QWidget* parent)
    : StyledActionButton(label, std::move(action), enabled, takesFocus, menuButtonStyle(), parent),
      _icon(new PlainLabel(this)), _text(new PlainLabel(label, this)) {
    setObjectName(QStringLiteral("menuActionButtonWithIcon"));
    setMinimumSize(kMenuButtonSize);
    setFixedSize(kMenuButtonSize);
    // The text is shown by _text, so the button's own copy is emptied; otherwise it could be
    // painted under the child label.
    setText(QString());
    _icon->setObjectName(QStringLiteral("buttonIcon"));
    _icon->setAlignment(Qt::AlignCenter);
    _icon->setPixmap(svg_icon::pixmap(iconAsset, kIconSize, CustomTheme::white, devicePixelRatioF()));
    // Both children let mouse events through, so a press on the icon or the text reaches the
    // button.
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    _icon->setStyleSheet(QStringLiteral("background: transparent;"));
    _text->setObjectName(QStringLiteral("buttonLabel"));
    _text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _text->setAttribute(Qt::WA_TransparentForMouseEvents);
    _text->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(buttonStyle().text.name()));
}

QSizeF MenuActionButtonWithIconWidget::labelRoom() const {
    const QRect inner = innerRect();
    // With an inner width of 110, the label gets 110 - 20 - 4 = 86.
    return {static_cast<qreal>(inner.width() - kIconSize - kMenuButtonGap),
            static_cast<qreal>(inner.height())};
}

void MenuActionButtonWithIconWidget::labelFitted() {
    const QRect inner = innerRect();
    _text->setFont(font());
    _text->setGeometry(inner.left(), inner.top(), inner.width() - kIconSize - kMenuButtonGap, inner.height());
    // QRect::right() is left + width - 1, hence the + 1. For an inner left of 10 and width of 110,
    // the icon starts at 119 + 1 - 20 = 100 and the label ends at 95, which leaves the 4 pixel
    // gap.
    _icon->setGeometry(inner.right() + 1 - kIconSize, inner.top(), kIconSize, inner.height());
}

} // namespace quorvel
