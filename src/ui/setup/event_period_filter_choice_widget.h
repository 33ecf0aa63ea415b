#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>

namespace quorvel {

class Clock;
class EventPeriodFilterCalendar;

// The content of the period sheet: the range calendar on the given two days, bounded from 1 January 1970 to
// 1 January fifty years after the clock's year. Calls back only once two days are chosen.
class EventPeriodFilterChoiceWidget : public QWidget {
    Q_OBJECT
public:
    EventPeriodFilterChoiceWidget(const Clock& clock, const QList<QDateTime>& dates,
                                  std::function<void(const QList<QDateTime>&)> onChosen,
                                  QWidget* parent = nullptr);

    EventPeriodFilterCalendar* calendar() const { return _calendar; }

private:
    void _onChangePeriodEventFilter(const QList<QDateTime>& dates);

    std::function<void(const QList<QDateTime>&)> _onChosen;
    EventPeriodFilterCalendar* _calendar;
};

} // namespace quorvel
