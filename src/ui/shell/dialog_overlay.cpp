#include "ui/shell/dialog_overlay.h"

#include "ui/common/dialog_frame_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/tab_stops.h"
#include "ui/theme/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

namespace quorvel {

DialogOverlay::DialogOverlay(QWidget* window, QWidget* dialog, bool closeOnOutsideTap,
                             std::function<void()> onClosed)
    : QWidget(window), _dialog(dialog), _closeOnOutsideTap(closeOnOutsideTap),
      _onClosed(std::move(onClosed)) {
    setObjectName(QStringLiteral("dialogOverlay"));
    setAttribute(Qt::WA_NoMousePropagation);
    _opener = window->focusWidget();
    _openerMarked = _opener && FocusRing::isShownOn(*_opener);
    dialog->setParent(this);
    window->installEventFilter(this);
    dialog->installEventFilter(this);
    place();
    show();
    raise();
    dialog->show();
    _placeFirstFocus();
    if (QWidget* focused = window->focusWidget(); focused && isAncestorOf(focused))
        _lastFocused = focused;
    _focusWatch = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget*, QWidget* now) { _keepFocusInside(now); });
}

void DialogOverlay::_placeFirstFocus() {
    if (auto* frame = qobject_cast<DialogFrameWidget*>(_dialog.data())) {
        if (QWidget* start = frame->firstFocus()) {
            start->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // A control that took the focus as it was shown (a main button) keeps it; else the first control of the
    // dialog that accepts the focus takes it; else the dialog.
    if (QWidget* focused = window()->focusWidget(); focused && _dialog->isAncestorOf(focused))
        return;
    const QList<QWidget*> stops = _tabStops();
    (stops.isEmpty() ? _dialog.data() : stops.front())->setFocus(Qt::OtherFocusReason);
}

QList<QWidget*> DialogOverlay::_tabStops() const {
    return _dialog ? tabStopsIn(*_dialog) : QList<QWidget*>();
}

bool DialogOverlay::focusNextPrevChild(bool next) {
    if (!_dialog)
        return QWidget::focusNextPrevChild(next);
    const QList<QWidget*> stops = _tabStops();
    if (stops.isEmpty()) {
        _dialog->setFocus(Qt::TabFocusReason);
        return true;
    }
    const qsizetype count = stops.size();
    qsizetype at = stops.indexOf(QApplication::focusWidget());
    if (at < 0)
        at = next ? count - 1 : 0; // from the dialog itself: to the first, or back to the last
    QWidget* stop = stops[((at + (next ? 1 : -1)) % count + count) % count];
    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // A stop below the fold of a scrolling content (the ticket's details) is brought into view.
    for (QWidget* holder = stop->parentWidget(); holder && holder != _dialog;
         holder = holder->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(holder))
            area->ensureWidgetVisible(stop);
    }
    return true;
}

void DialogOverlay::_keepFocusInside(QWidget* now) {
    if (_closed || _aside || !_dialog || !now)
        return;
    if (isAncestorOf(now)) {
        _lastFocused = now;
        return;
    }
    if (now->window() != window() || !_isTopDialog())
        return;
    // Another handler may have put it back already.
    if (QWidget* current = QApplication::focusWidget(); current && isAncestorOf(current))
        return;
    // Back where it was in the dialog, else where it started.
    if (_lastFocused && _lastFocused->isVisible() && _lastFocused->isEnabled())
        _lastFocused->setFocus(Qt::OtherFocusReason);
    else
        _placeFirstFocus();
}

bool DialogOverlay::_isTopDialog() const {
    if (!parentWidget())
        return false;
    const QObjectList& siblings = parentWidget()->children();
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        auto* overlay = qobject_cast<DialogOverlay*>(*it);
        if (overlay && !overlay->isClosed() && !overlay->isAside())
            return overlay == this;
    }
    return false;
}

DialogOverlay::~DialogOverlay() {
    // The dialog's controls move the focus as they are destroyed, after this part of the overlay is gone.
    disconnect(_focusWatch);
    if (!_closed && _onClosed) {
        _closed = true;
        auto onClosed = std::move(_onClosed);
        onClosed();
    }
}

void DialogOverlay::close() {
    if (_closed)
        return;
    _closed = true;
    _giveFocusBack();
    hide();
    deleteLater();
    emit closed(this);
    if (_onClosed) {
        auto onClosed = std::move(_onClosed);
        onClosed();
    }
}

void DialogOverlay::_giveFocusBack() {
    // Only a focus the dialog holds: one a new screen or another dialog took meanwhile stays where it is.
    QWidget* focused = QApplication::focusWidget();
    if (focused && !isAncestorOf(focused))
        return;
    if (!_opener || !_opener->isVisible() || !_opener->isEnabled() || isAncestorOf(_opener))
        return;
    // With its mark only when the keyboard had brought the focus there: after a tap it looks as it did. Given
    // back as after a popup, so that what watches the agent's moves (the scan field's refocus) sees the
    // agent back there.
    _opener->setFocus(_openerMarked ? Qt::PopupFocusReason : Qt::MouseFocusReason);
}

void DialogOverlay::stepAside() {
    if (_closed || _aside)
        return;
    _aside = true;
    hide();
}

void DialogOverlay::comeBack(QWidget* under) {
    if (_closed || !_aside)
        return;
    _aside = false;
    place();
    show();
    if (under) {
        stackUnder(under);
        return;
    }
    raise();
    if (_lastFocused && _lastFocused->isVisible() && _lastFocused->isEnabled())
        _lastFocused->setFocus(Qt::OtherFocusReason);
    else
        _placeFirstFocus();
}

void DialogOverlay::mousePressEvent(QMouseEvent* event) {
    if (_dialog && _dialog->geometry().contains(event->position().toPoint()))
        return;
    event->accept();
    if (_closeOnOutsideTap)
        close();
}

void DialogOverlay::keyPressEvent(QKeyEvent* event) {
    // A key reaches here when no control of the dialog took it.
    if (_closed) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        _leaveOnEscape();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        _pressOnEnter();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DialogOverlay::_leaveOnEscape() {
    auto* frame = qobject_cast<DialogFrameWidget*>(_dialog.data());
    if (_closeOnOutsideTap || (frame && frame->closesOnEscape())) {
        close();
        return;
    }
    if (QAbstractButton* wayOut = frame ? frame->wayOut() : nullptr; wayOut && wayOut->isEnabled())
        wayOut->click();
}

void DialogOverlay::_pressOnEnter() {
    QWidget* focused = QApplication::focusWidget();
    if (!_dialog || !focused || !_dialog->isAncestorOf(focused))
        return;
    // A focused button takes Enter itself (the program's keyboard rule); in a text field Enter is the
    // dialog's main action.
    if (!qobject_cast<QLineEdit*>(focused))
        return;
    for (auto* main : _dialog->findChildren<MainActionButtonWidget*>()) {
        if (main->isVisible() && main->isEnabled() && main->isActionEnabled()) {
            main->click();
            return;
        }
    }
}

void DialogOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 0x8A));
}

bool DialogOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The dialog's size follows its content (a text set later, a width taken from the window).
    if (watched == _dialog && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(
            this, [this] { place(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void DialogOverlay::place() {
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    if (!_dialog)
        return;
    const QSize hint = _dialog->sizeHint().boundedTo(size());
    const QSize dialogSize = hint.expandedTo(_dialog->minimumSizeHint().boundedTo(size()));
    _dialog->setGeometry(
        QRect(QPoint((width() - dialogSize.width()) / 2, (height() - dialogSize.height()) / 2), dialogSize));
}

} // namespace quorvel
