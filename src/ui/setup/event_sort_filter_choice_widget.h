#pragma once

#include "core/application/service/sort_event_by.h"

#include <QWidget>

#include <functional>
#include <vector>

class QRadioButton;

namespace quorvel {

// The sort sheet: "Sort by", then one row per order with its radio button; choosing a row, by the row or
// its button, makes it the chosen order and calls back with it. objectNames: sortChoiceTitle,
// sortChoice.<value>, sortRadio.<value> (value: alphabetic, increaseDate, decreaseDate).
class EventSortFilterChoiceWidget : public QWidget {
    Q_OBJECT
public:
    EventSortFilterChoiceWidget(SortEventBy sort, std::function<void(SortEventBy)> onChosen,
                                QWidget* parent = nullptr);

    SortEventBy sortEventFilter() const { return _sortEventFilter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _onChangeSortEventFilter(SortEventBy sort);

    SortEventBy _sortEventFilter;
    std::function<void(SortEventBy)> _onChosen;
    std::vector<std::pair<QWidget*, QRadioButton*>> _rows;
};

} // namespace quorvel
