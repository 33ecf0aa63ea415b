/*
 * Shows the sort orders as rows of a radio button and a label, and keeps exactly one of them
 * marked. A click on a radio button, a mouse release on a row and a key on the focused row all
 * lead to _onChangeSortEventFilter(), which stores the order, sets every radio button anew and
 * then calls the owner back. Rows and orders are matched by index alone.
 */
#include "ui/setup/event_sort_filter_choice_widget.h"

#include "ui/common/keyboard_activation.h"
#include "ui/common/plain_label.h"
#include "ui/l10n/localization.h"
#include "ui/setup/sort_event_by_label.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Keeps what follows the first dot of the order's text, so "x.alphabetic" would give "alphabetic";
// a text without a dot gives an empty name.
QString sortValueName(SortEventBy sort) {
    return sort_event_by::text(sort).section(QLatin1Char('.'), 1);
}

} // namespace

EventSortFilterChoiceWidget::EventSortFilterChoiceWidget(SortEventBy sort,
                                                         std::function<void(SortEventBy)> onChosen,
                                                         QWidget* parent)
    : QWidget(parent), _sortEventFilter(sort), _onChosen(std::move(onChosen)) {
    setObjectName(QStringLiteral("eventSortFilterChoice"));
    setStyleSheet(
        QStringLiteral("QRadioButton::indicator { width: 18px; height: 18px; }"
                       "QRadioButton::indicator:checked { background: %1; border: 2px solid %1;"
                       " border-radius: 10px; }"
                       "QRadioButton::indicator:unchecked { background: white; border: 2px solid %2;"
                       " border-radius: 10px; }")
            .arg(CustomTheme::teal.name(), CustomTheme::hintGrey.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(6);
    auto* title = new PlainLabel(S::of(this).sortFilters(), this);
    title->setObjectName(QStringLiteral("sortChoiceTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(
        QStringLiteral("font-size: 30px; font-weight: bold; color: %1;").arg(CustomTheme::teal.name()));
    column->addWidget(title);

    // _rows is filled in the order of sort_event_by::all, and the code below relies on _rows[i]
    // standing for all[i]; a row skipped or moved here would select the wrong order.
    for (SortEventBy value : sort_event_by::all) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("sortChoice.") + sortValueName(value));
        row->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 8, 4, 8);
        auto* radio = new QRadioButton(row);
        radio->setObjectName(QStringLiteral("sortRadio.") + sortValueName(value));
        // Each radio button is alone in its row, and Qt refuses to uncheck the one checked button
        // of an auto-exclusive group, so the old choice could not be cleared from code.
        radio->setAutoExclusive(false);
        radio->setChecked(value == _sortEventFilter);
        // clicked comes from the user and not from setChecked(), so setting the buttons in the
        // handler does not call it again.
        connect(radio, &QRadioButton::clicked, this, [this, value] { _onChangeSortEventFilter(value); });
        auto* label = new PlainLabel(sort_event_by::label(S::of(this), value), row);
        label->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(CustomTheme::textDark.name()));
        line->addWidget(radio);
        line->addWidget(label, 1);
        row->installEventFilter(this);
        // The row, not its small radio, is the stop of Tab, so that the ring frames the whole line.
        radio->setFocusPolicy(Qt::NoFocus);
        keyboard_activation::enable(*row, [this, value] { _onChangeSortEventFilter(value); });
        column->addWidget(row);
        _rows.emplace_back(row, radio);
    }
}

void EventSortFilterChoiceWidget::_onChangeSortEventFilter(SortEventBy sort) {
    // Choosing the current order again runs the same path: a click has just unticked its button,
    // the loop ticks it again, and the callback still fires.
    _sortEventFilter = sort;
    for (std::size_t i = 0; i < _rows.size(); ++i)
        _rows[i].second->setChecked(sort_event_by::all[i] == sort);
    if (_onChosen)
        _onChosen(sort);
}

bool EventSortFilterChoiceWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        // Finds the row by its address; events of other watched objects fall through to the base
        // class.
        for (std::size_t i = 0; i < _rows.size(); ++i) {
            if (_rows[i].first == watched) {
                _onChangeSortEventFilter(sort_event_by::all[i]);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
