#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace quorvel {

// The controls inside `area` that Tab stops at, in the order of the focus chain: as the toolkit's own Tab
// goes, one that hands its focus to another (a view's viewport) is no stop.
QList<QWidget*> tabStopsIn(const QWidget& area);

// Gives the focus to a control of `area` after what held it was rebuilt: the one named `objectName` when
// there is one, else the first stop. False when `area` has no stop.
bool focusRebuiltControl(const QWidget& area, const QString& objectName = {});

} // namespace quorvel
