/*
 * Keeps one on/off value and draws it as a labelled row with a check box. A mouse release on the
 * row, the box's filtered mouse events and the keyboard all end in _onSelectAllShow(), which flips
 * the value, redraws and calls the owner back. setValues() goes the other way: it takes the
 * owner's values and redraws without calling back.
 */
#include "ui/setup/event_select_all_widget.h"

#include "ui/common/keyboard_activation.h"
#include "ui/common/plain_label.h"
#include "ui/l10n/localization.h"
#include "ui/setup/event_check_box.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace quorvel {

EventSelectAllWidget::EventSelectAllWidget(bool value, std::function<void(bool)> onChanged, bool disabled,
                                           QWidget* parent)
    : QWidget(parent), _value(value), _disabled(disabled), _onChanged(std::move(onChanged)),
      _label(new PlainLabel(S::of(this).selectAll(), this)),
      _box(new EventCheckBox(22, CustomTheme::teal, CustomTheme::white, this)) {
    setObjectName(QStringLiteral("eventSelectAll"));
    setCursor(Qt::PointingHandCursor);
    _label->setObjectName(QStringLiteral("selectAllLabel"));
    _box->setObjectName(QStringLiteral("selectAllBox"));
    _box->installEventFilter(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(8);
    row->addWidget(_label);
    row->addWidget(_box);
    keyboard_activation::enable(*this, [this] { _onSelectAllShow(); });
    refresh();
}

void EventSelectAllWidget::setValues(bool value, bool disabled) {
    _value = value;
    _disabled = disabled;
    refresh();
}

void EventSelectAllWidget::_onSelectAllShow() {
    // Value and box are up to date before the callback runs, so value() already agrees with the
    // argument, and a setValues() made from inside the callback is not overwritten afterwards.
    _value = !_value;
    refresh();
    if (_onChanged)
        _onChanged(_value);
}

void EventSelectAllWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the row does nothing, so dragging off before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        _onSelectAllShow();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool EventSelectAllWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _box &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick)) {
        // The box keeps its taps to itself, so a disabled box never reaches the row.
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Presses and double clicks on the box are swallowed without effect; the flip waits for a
        // left release inside it.
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && !_disabled &&
            _box->rect().contains(mouse->position().toPoint()))
            _onSelectAllShow();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EventSelectAllWidget::refresh() {
    // Being disabled only greys the look: Qt still counts the widget as enabled and goes on
    // sending it events.
    _label->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;")
                              .arg(_disabled ? CustomTheme::hintGrey.name() : QStringLiteral("black")));
    _box->setTicked(_value);
    _box->setGreyed(_disabled);
}

} // namespace quorvel
