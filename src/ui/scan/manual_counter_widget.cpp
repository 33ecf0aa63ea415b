/*
 * Draws a count in one row, between a people icon and a reset button. The button only calls the
 * given callback and does not zero the label, so the old count stays in view until the owner sends
 * a new one through setValue.
 */
#include "ui/scan/manual_counter_widget.h"

#include "ui/common/menu_action_button_with_icon_widget.h"
#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/s.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvel {

namespace {

constexpr int kCounterIconSize = 28;
constexpr int kCounterValueWidth = 90;

} // namespace

ManualCounterWidget::ManualCounterWidget(std::int64_t value, std::function<void()> onReset, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("manualCounter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* people = new PlainLabel(this);
    people->setObjectName(QStringLiteral("manualCounterIcon"));
    people->setPixmap(svg_icon::pixmap(QStringLiteral("assets/icones/people.svg"), kCounterIconSize,
                                       CustomTheme::teal, devicePixelRatioF()));
    _value = new PlainLabel(this);
    _value->setObjectName(QStringLiteral("manualCounterValue"));
    // A fixed width of 90 pixels, so that the reset button stays in place when the count grows
    // from 9 to 1000.
    _value->setFixedWidth(kCounterValueWidth);
    _value->setAlignment(Qt::AlignCenter);
    _value->setStyleSheet(
        QStringLiteral("color: %1; font-size: 20px; font-weight: bold;").arg(CustomTheme::teal.name()));
    auto* reset = new MenuActionButtonWithIconWidget(
        S::of(this).reset(), QStringLiteral("assets/icones/restore.svg"),
        [onReset] {
            // Calling an empty std::function throws std::bad_function_call, so a counter built
            // without a callback ignores the button.
            if (onReset) {
                onReset();
            }
        },
        true, false, this);
    reset->setObjectName(QStringLiteral("manualCounterResetButton"));
    row->addWidget(people);
    row->addWidget(_value);
    row->addWidget(reset);
    setValue(value);
}

void ManualCounterWidget::setValue(std::int64_t value) {
    _value->setText(QString::number(value));
}

} // namespace quorvel
