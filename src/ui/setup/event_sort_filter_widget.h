#pragma once

#include "core/application/service/sort_event_by.h"

#include <QFrame>

#include <functional>

namespace quorvel {

// The sort card: the sort icon, the order's label and a teal square with a down arrow. A press calls
// `onTap`. objectNames: eventSortFilter, sortFilterLabel.
class EventSortFilterWidget : public QFrame {
    Q_OBJECT
public:
    EventSortFilterWidget(SortEventBy sort, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> _onTap;
};

} // namespace quorvel
