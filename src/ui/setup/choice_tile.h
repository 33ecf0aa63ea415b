#pragma once

#include <QFrame>
#include <QString>

namespace quorvel {

// The look the zone and gate tiles share: a dark strip with their icon, a white tile with the name and an
// optional trailing picture in a teal square.
void buildChoiceTile(QFrame& tile, const QString& stripIcon, const QString& name,
                     const QString& trailingIcon);

} // namespace quorvel
