#include "ui/setup/access_config_choice_widget.h"

#include "ui/setup/choice_tile.h"

#include <QMouseEvent>

namespace quorvel {

AccessConfigChoiceWidget::AccessConfigChoiceWidget(Zone zone, bool hideName, QString trailingIcon,
                                                   std::function<void(const Zone&)> onTap, QWidget* parent)
    : QFrame(parent), _zone(std::move(zone)), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("accessConfigChoice"));
    setCursor(Qt::PointingHandCursor);
    const QString name = hideName ? QString() : QString::fromStdString(_zone.name.value_or(""));
    buildChoiceTile(*this, QStringLiteral("assets/icones/zone.svg"), name, trailingIcon);
}

void AccessConfigChoiceWidget::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (_onTap && rect().contains(event->position().toPoint()))
        _onTap(_zone);
}

} // namespace quorvel
