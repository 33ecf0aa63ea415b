/*
 * Shows the current period on a card that unfolds two entries, one for today and one for the
 * calendar. Clicks and keys on the card go to toggle(), while an entry sets _filterStatus, closes
 * the drop-down and then calls the owner back. What is visible follows from _open and
 * _filterStatus through refresh(), so it has to run after either changes. The two dates are set
 * only at construction, so showing another period takes a new widget.
 */
#include "ui/setup/event_period_filter_widget.h"

#include "ui/common/keyboard_activation.h"
#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/localization.h"
#include "ui/setup/event_filter_card.h"
#include "ui/theme/custom_theme.h"
#include "ui/theme/focus_ring.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The caller's layout sets the width; only the height of one pixel is fixed here.
QFrame* periodEntryDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(CustomTheme::border.name()));
    return line;
}

} // namespace

EventPeriodFilterWidget::EventPeriodFilterWidget(const QDateTime& first, const QDateTime& last, bool today,
                                                 std::function<void()> onCalendar,
                                                 std::function<void(bool)> onToday, QWidget* parent)
    : QWidget(parent), _first(first), _last(last), _onCalendar(std::move(onCalendar)),
      _onToday(std::move(onToday)), _filterStatus(today), _card(new QFrame(this)),
      _entries(new QWidget(this)) {
    setObjectName(QStringLiteral("eventPeriodFilter"));
    _card->setObjectName(QStringLiteral("periodFilterCard"));
    QHBoxLayout* row = event_filter_card::setUp(*_card);
    auto* icon = new PlainLabel(_card);
    icon->setPixmap(svg_icon::pixmap(QStringLiteral("assets/icones/calendar.svg"), 22, CustomTheme::textDark,
                                     devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    _text = new PlainLabel(_card);
    _text->setObjectName(QStringLiteral("periodFilterText"));
    _text->setStyleSheet(QStringLiteral("font-size: 16px;"));
    row->addWidget(_text, 1);
    _arrow = event_filter_card::addSquare(row, *_card, QStringLiteral("assets/icones/arrow_down.svg"),
                                          QStringLiteral("periodFilterArrow"));
    // A QFrame has no clicked signal, so its mouse releases are caught in eventFilter(). The
    // keyboard needs its own route to the same toggle().
    _card->installEventFilter(this);
    keyboard_activation::enable(*_card, [this] { toggle(); });

    _entries->setObjectName(QStringLiteral("periodFilterEntries"));
    _entries->setAttribute(Qt::WA_StyledBackground, true);
    // The background rule is tied to the object name so that it stays on this container, while the
    // button rule reaches both entries inside it.
    _entries->setStyleSheet(QStringLiteral("QWidget#periodFilterEntries { background: white; }"
                                           "QPushButton { border: none; text-align: left; padding: 10px 14px;"
                                           " font-size: 16px; color: %1; background: white; }")
                                .arg(CustomTheme::textDark.name()));
    auto* list = new QVBoxLayout(_entries);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    const S s = S::of(this);
    auto* todayEntry = new QPushButton(s.todayFilter(), _entries);
    todayEntry->setObjectName(QStringLiteral("periodTodayEntry"));
    connect(todayEntry, &QPushButton::clicked, this, [this] { _selectToday(); });
    auto* calendarEntry = new QPushButton(s.selectFromTheCalender(), _entries);
    calendarEntry->setObjectName(QStringLiteral("periodCalendarEntry"));
    connect(calendarEntry, &QPushButton::clicked, this, [this] { _selectCustomDate(); });
    list->addWidget(periodEntryDivider(_entries));
    list->addWidget(todayEntry);
    list->addWidget(periodEntryDivider(_entries));
    list->addWidget(calendarEntry);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_card);
    column->addWidget(_entries);
    // Needed for the first display: it fills in the text, which is still empty, and hides the
    // entries, since _open starts as false.
    refresh();
}

void EventPeriodFilterWidget::toggle() {
    _open = !_open;
    refresh();
}

void EventPeriodFilterWidget::_closeEntries() {
    // The entry that held the focus goes out of sight: the card that opened the entries takes it back, not
    // the next control of the chain, so the calendar gives it back there too.
    if (QWidget* focused = QApplication::focusWidget(); focused && _entries->isAncestorOf(focused))
        _card->setFocus(FocusRing::isShownOn(*focused) ? Qt::TabFocusReason : Qt::MouseFocusReason);
    _open = false;
    refresh();
}

void EventPeriodFilterWidget::_selectToday() {
    // Set before closing, because the refresh() inside _closeEntries() reads it to choose the
    // card's text. The callback comes last, so the owner's code finds the card already closed and
    // up to date.
    _filterStatus = true;
    _closeEntries();
    if (_onToday)
        _onToday(true);
}

void EventPeriodFilterWidget::_selectCustomDate() {
    // The card goes back to the period text at once, before any day is picked. If the calendar is
    // then left without a choice, nothing here restores the today mark.
    _filterStatus = false;
    _closeEntries();
    if (_onCalendar)
        _onCalendar();
}

bool EventPeriodFilterWidget::eventFilter(QObject* watched, QEvent* event) {
    // Acts on the release rather than the press. A press on the card dragged outside still
    // delivers its release to the card, so the position test is what lets the user cancel. The
    // position is relative to the card, as is rect(). Returning true ends the handling of that
    // release; other events take the normal path.
    if (watched == _card && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && _card->rect().contains(mouse->position().toPoint())) {
            toggle();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EventPeriodFilterWidget::refresh() {
    // The today mark wins over the dates: while it is on, _first and _last are not shown, whatever
    // they hold.
    _text->setText(_filterStatus ? S::of(this).todayFilter()
                                 : event_filter_card::periodText(this, _first, _last));
    event_filter_card::setSquareIcon(_arrow, _open ? QStringLiteral("assets/icones/arrow_up.svg")
                                                   : QStringLiteral("assets/icones/arrow_down.svg"));
    // Hiding the container takes both entries and their dividers out of the column layout, so the
    // widget needs only the card's height when closed.
    _entries->setVisible(_open);
}

} // namespace quorvel
