#pragma once

#include "core/domain/model/catalogue.h"

#include <QFrame>

#include <functional>

namespace quorvel {

// The tile of one zone: a dark strip with the zone icon, then the zone's name (none with `hideName`) and an
// optional trailing picture in a teal box. A tap calls `onTap` with the zone.
class AccessConfigChoiceWidget : public QFrame {
    Q_OBJECT
public:
    AccessConfigChoiceWidget(Zone zone, bool hideName, QString trailingIcon,
                             std::function<void(const Zone&)> onTap, QWidget* parent = nullptr);

    const Zone& zone() const { return _zone; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Zone _zone;
    std::function<void(const Zone&)> _onTap;
};

} // namespace quorvel
