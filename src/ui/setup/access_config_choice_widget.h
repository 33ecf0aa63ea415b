#pragma once

#include "core/domain/model/catalogue.h"
#include "ui/setup/choosable_tile.h"

#include <functional>

namespace quorvel {

// The tile of one zone: a dark strip with the zone icon, then the zone's name (none with `hideName`) and an
// optional trailing picture in a teal box. A tap, or Enter or Space while it has the focus, calls `onTap`
// with the zone.
class AccessConfigChoiceWidget : public ChoosableTile {
    Q_OBJECT
public:
    AccessConfigChoiceWidget(Zone zone, bool hideName, QString trailingIcon,
                             std::function<void(const Zone&)> onTap, QWidget* parent = nullptr);

    const Zone& zone() const { return _zone; }

private:
    Zone _zone;
};

} // namespace quorvel
