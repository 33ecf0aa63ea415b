/*
 * Turns between the date-times used by the caller and the plain days used by the calendar, both in
 * local time. The calendar reports a finished range to a lambda, which makes each day a midnight
 * and passes the pair on to the caller's callback.
 */
#include "ui/setup/event_period_filter_choice_widget.h"

#include "core/platform/clock.h"
#include "ui/setup/event_period_filter_calendar.h"

#include <QVBoxLayout>

namespace quorvel {

namespace {

QDate periodChoiceToday(const Clock& clock) {
    // The clock counts microseconds and Qt expects milliseconds: 1,500,000 becomes 1,500.
    const std::int64_t micros = clock.nowMicros();
    return QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::LocalTime).date();
}

QDateTime periodChoiceStartOfDay(QDate day) {
    return QDateTime(day, QTime(0, 0), Qt::LocalTime);
}

} // namespace

EventPeriodFilterChoiceWidget::EventPeriodFilterChoiceWidget(
    const Clock& clock, const QList<QDateTime>& dates, std::function<void(const QList<QDateTime>&)> onChosen,
    QWidget* parent)
    : QWidget(parent), _onChosen(std::move(onChosen)) {
    setObjectName(QStringLiteral("eventPeriodFilterChoice"));
    // Any count other than two gives invalid days, which the calendar takes as no initial range.
    const QDate first = dates.size() == 2 ? dates[0].toLocalTime().date() : QDate();
    const QDate last = dates.size() == 2 ? dates[1].toLocalTime().date() : QDate();
    _calendar = new EventPeriodFilterCalendar(
        periodChoiceToday(clock), first, last,
        [this](QDate start, QDate end) {
            // The second value is the midnight that opens the last day, so 5 to 8 March ends at
            // 00:00 on the 8th.
            _onChangePeriodEventFilter({periodChoiceStartOfDay(start), periodChoiceStartOfDay(end)});
        },
        this);
    _calendar->setMinimumSize(360, 300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(_calendar);
}

void EventPeriodFilterChoiceWidget::_onChangePeriodEventFilter(const QList<QDateTime>& dates) {
    if (dates.size() == 2 && _onChosen)
        _onChosen(dates);
}

} // namespace quorvel
