#pragma once

#include <QFrame>
#include <QString>

namespace quorvel {

// The look of a chosen event or show: its name on a white tile, dimmed when checked by the server.
void buildChosenTile(QFrame& tile, const QString& name, bool dimmed);

} // namespace quorvel
