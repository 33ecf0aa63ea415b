/*
 * Builds a zone's tile from the shared choice-tile parts and passes its own copy of the zone to
 * the tap callback.
 */
#include "ui/setup/access_config_choice_widget.h"

#include "ui/setup/choice_tile.h"

namespace quorvel {

// The base class is built before _zone, so the lambda captures this and reads _zone only when a
// tap comes.
AccessConfigChoiceWidget::AccessConfigChoiceWidget(Zone zone, bool hideName, QString trailingIcon,
                                                   std::function<void(const Zone&)> onTap, QWidget* parent)
    : ChoosableTile(onTap ? std::function<void()>([this, onTap] { onTap(_zone); }) : std::function<void()>(),
                    parent),
      _zone(std::move(zone)) {
    setObjectName(QStringLiteral("accessConfigChoice"));
    const QString name = hideName ? QString() : QString::fromStdString(_zone.name.value_or(""));
    buildChoiceTile(*this, QStringLiteral("assets/icones/zone.svg"), name, trailingIcon);
}

} // namespace quorvel
