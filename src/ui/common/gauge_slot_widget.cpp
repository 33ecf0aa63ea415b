#include "ui/common/gauge_slot_widget.h"

#include "ui/l10n/s.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

GaugeSlotWidget::GaugeSlotWidget(const QUuid& refreshKey, QWidget* parent)
    : QWidget(parent), _refreshKey(refreshKey) {
    setObjectName(QStringLiteral("gaugeSlot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* placeholder = new QLabel(S::maybeOf(parent).value_or(S{}).gaugeComingSoon(), this);
    placeholder->setObjectName(QStringLiteral("gaugePlaceholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setWordWrap(true);
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setMinimumHeight(80);
    placeholder->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px; font-style: italic; border: 1px dashed %2;"
                       " border-radius: 10px; background: transparent;")
            .arg(CustomTheme::hintGrey.name(), CustomTheme::border.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(placeholder);
}

} // namespace quorvel
