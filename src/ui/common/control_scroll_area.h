#pragma once

#include <QScrollArea>

namespace quorvel {

// A scroll area around controls is no Tab stop of its own, which would show no focus mark: Tab goes to its
// controls, and the area scrolls to show the one that takes the focus.
inline QScrollArea* newControlScrollArea(QWidget* parent = nullptr) {
    auto* area = new QScrollArea(parent);
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

} // namespace quorvel
