#pragma once

#include "core/application/service/sort_event_by.h"

#include <QDateTime>
#include <QFrame>

#include <functional>

namespace quorvel {

// The filters folded: the period on its first line, the order (teal) on the second, the sort icon at the
// right. A tap calls `onTap`. objectNames: eventGlobalFilter, globalFilterPeriod, globalFilterSort.
class EventGlobalFilterWidget : public QFrame {
    Q_OBJECT
public:
    EventGlobalFilterWidget(const QDateTime& first, const QDateTime& last, SortEventBy sort,
                            std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> _onTap;
};

} // namespace quorvel
