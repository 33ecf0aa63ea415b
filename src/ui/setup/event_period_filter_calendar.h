#pragma once

#include <QCalendarWidget>
#include <QDate>

#include <functional>
#include <optional>

class QAbstractItemView;

namespace quorvel {

// A month calendar that picks a range: a first click starts it (nothing reported), a second ends it and
// reports both days in order, a third starts again. Days of the range are drawn in teal; days outside the
// bounds cannot be picked. While the days have the keyboard focus, the day the arrows reached is framed in
// teal. objectName: periodCalendar.
class EventPeriodFilterCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    // `today` is ringed; the range [first, last] is the initial selection.
    EventPeriodFilterCalendar(QDate today, QDate first, QDate last, std::function<void(QDate, QDate)> onRange,
                              QWidget* parent = nullptr);

    // The click on a day, as the calendar reports it.
    void chooseDay(QDate day);

    std::optional<QDate> rangeStart() const { return _start; }
    std::optional<QDate> rangeEnd() const { return _end; }
    QDate today() const { return _today; }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;

private:
    QDate _today;
    std::optional<QDate> _start;
    std::optional<QDate> _end;
    std::function<void(QDate, QDate)> _onRange;
    QAbstractItemView* _days = nullptr;
};

} // namespace quorvel
