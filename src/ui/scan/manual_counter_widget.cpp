#include "ui/scan/manual_counter_widget.h"

#include "ui/common/plain_label.h"
#include "ui/l10n/s.h"
#include "ui/theme/custom_theme.h"
#include <QPushButton>

#include <QHBoxLayout>
#include <QLabel>

namespace quorvel {

ManualCounterWidget::ManualCounterWidget(std::int64_t value, std::function<void()> onReset, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("manualCounter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* people = new PlainLabel(QStringLiteral("\u263A"), this);
    people->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;").arg(CustomTheme::teal.name()));
    _value = new PlainLabel(this);
    _value->setObjectName(QStringLiteral("manualCounterValue"));
    _value->setFixedWidth(90);
    _value->setAlignment(Qt::AlignCenter);
    _value->setStyleSheet(
        QStringLiteral("color: %1; font-size: 20px; font-weight: bold;").arg(CustomTheme::teal.name()));
    auto* reset = new QPushButton(S::of(this).reset(), this);
    reset->setObjectName(QStringLiteral("manualCounterResetButton"));
    connect(reset, &QPushButton::clicked, this, [onReset] {
        if (onReset) {
            onReset();
        }
    });
    row->addWidget(people);
    row->addWidget(_value);
    row->addWidget(reset);
    setValue(value);
}

void ManualCounterWidget::setValue(std::int64_t value) {
    _value->setText(QString::number(value));
}

} // namespace quorvel
