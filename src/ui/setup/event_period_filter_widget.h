#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;

namespace quorvel {

// The period card: "Today" while its today mark is on, else the period; a tap opens or closes a drop-down
// offering "Today" and "Select from the calender". Choosing closes the drop-down and sets the mark before
// calling back. objectNames: periodFilterCard, periodFilterText, periodFilterArrow, periodTodayEntry,
// periodCalendarEntry.
class EventPeriodFilterWidget : public QWidget {
    Q_OBJECT
public:
    EventPeriodFilterWidget(const QDateTime& first, const QDateTime& last, bool today,
                            std::function<void()> onCalendar, std::function<void(bool)> onToday,
                            QWidget* parent = nullptr);

    bool filterStatus() const { return _filterStatus; }
    bool isOpen() const { return _open; }

    void toggle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _closeEntries();
    void _selectToday();
    void _selectCustomDate();
    void refresh();

    QDateTime _first;
    QDateTime _last;
    std::function<void()> _onCalendar;
    std::function<void(bool)> _onToday;
    bool _filterStatus;
    bool _open = false;
    QFrame* _card;
    QLabel* _text;
    QLabel* _arrow;
    QWidget* _entries;
};

} // namespace quorvel
