/*
 * Lets the user pick a range of days in a month view and paints that range itself. Mouse clicks
 * and the keyboard both end in chooseDay(), which moves _start and _end through their states and
 * asks for a repaint. paintCell() then derives each cell's look from those two days, so any change
 * to them must be followed by updateCells().
 */
#include "ui/setup/event_period_filter_calendar.h"

#include "ui/common/keyboard_activation.h"
#include "ui/theme/custom_theme.h"

#include <QAbstractItemView>
#include <QPainter>

namespace quorvel {

EventPeriodFilterCalendar::EventPeriodFilterCalendar(QDate today, QDate first, QDate last,
                                                     std::function<void(QDate, QDate)> onRange,
                                                     QWidget* parent)
    : QCalendarWidget(parent), _today(today), _onRange(std::move(onRange)) {
    setObjectName(QStringLiteral("periodCalendar"));
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setStyleSheet(QStringLiteral("QWidget#qt_calendar_navigationbar { background-color: %1; }"
                                 "QToolButton { color: white; font-weight: bold; }")
                      .arg(CustomTheme::teal.name()));
    // The bounds come before the page and the selected day, which the base class checks against
    // them. With a today in 2030 the last day that can be picked is 1 January 2080.
    setMinimumDate(QDate(1970, 1, 1));
    setMaximumDate(QDate(today.year() + 50, 1, 1));
    // Both days must be valid, otherwise the calendar opens without a range. A reversed pair is
    // put in order here, since paintCell() relies on _start not being after _end.
    if (first.isValid() && last.isValid()) {
        _start = std::min(first, last);
        _end = std::max(first, last);
    }
    const QDate shown = _start.value_or(today);
    setCurrentPage(shown.year(), shown.month());
    setSelectedDate(shown);
    connect(this, &QCalendarWidget::clicked, this, &EventPeriodFilterCalendar::chooseDay);
    // The arrows move the day under the keyboard; Enter or Space picks it as a click does.
    if ((_days = findChild<QAbstractItemView*>()))
        keyboard_activation::enable(*_days, [this] { chooseDay(selectedDate()); });
}

void EventPeriodFilterCalendar::chooseDay(QDate day) {
    if (!day.isValid() || day < minimumDate() || day > maximumDate())
        return;
    // True when nothing is chosen yet or a full range exists; both begin a new range. Only a start
    // without an end goes on to complete it.
    if (!_start || _end) {
        _start = day;
        _end.reset();
        updateCells();
        return;
    }
    _end = day;
    // Picking the 12th and then the 5th gives 5 to 12. Picking the same day twice is accepted and
    // reports a one-day range.
    if (*_end < *_start)
        std::swap(*_start, *_end);
    updateCells();
    if (_onRange)
        _onRange(*_start, *_end);
}

void EventPeriodFilterCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
    const bool outOfBounds = date < minimumDate() || date > maximumDate();
    // While only the start is chosen, it also stands in for the end, so that single day is drawn
    // as a range end.
    const bool inRange = _start && date >= *_start && date <= _end.value_or(*_start);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, Qt::white);
    // For a range from 5 to 8, the 5th and 8th are filled in teal and the 6th and 7th in the pale
    // shade.
    const bool rangeEnd = inRange && (date == *_start || date == _end.value_or(*_start));
    if (inRange)
        painter->fillRect(rect.adjusted(0, 3, 0, -3), rangeEnd ? CustomTheme::teal : CustomTheme::paleTeal);
    // The ring turns white on a range end, where teal would vanish into the fill.
    if (date == _today) {
        painter->setPen(QPen(rangeEnd ? CustomTheme::white : CustomTheme::teal, 2));
        painter->setBrush(Qt::NoBrush);
        // A cell of 50 by 40 gives a circle 34 wide, moved back by 17 from the centre so it sits
        // in the middle.
        const int side = qMin(rect.width(), rect.height()) - 6;
        painter->drawEllipse(QRect(0, 0, side, side).translated(rect.center() - QPoint(side / 2, side / 2)));
    }
    const bool otherMonth = date.month() != monthShown();
    QColor text = CustomTheme::textDark;
    // Tested first, so a range end keeps white text on teal even when it belongs to a neighbouring
    // month.
    if (rangeEnd)
        text = Qt::white;
    else if (outOfBounds || otherMonth)
        text = CustomTheme::hintGrey;
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    // _days stays null if the base class has no item view child, hence the check before asking for
    // its focus.
    if (date == selectedDate() && _days && _days->hasFocus()) {
        painter->setPen(QPen(CustomTheme::teal, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 4, 4);
    }
    painter->restore();
}

} // namespace quorvel
