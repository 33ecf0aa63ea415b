/*
 * Watches a view's viewport and emits longPressed once the left button has stayed down on a valid
 * index for holdTime. eventFilter records the press and starts the timer, while later mouse, leave
 * and hide events can stop it. The timeout handler then emits the recorded index. Events go on to
 * the base filter, so the view still handles its own clicks.
 */
#include "ui/maintenance/long_press_filter.h"

#include "core/platform/timer_source.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace quorvel {

namespace {

constexpr int kLongPressSlop = 8;

} // namespace

LongPressFilter::LongPressFilter(QAbstractItemView* view, std::shared_ptr<TimerSource> timers)
    : QObject(view), _view(view), _viewport(view->viewport()), _timers(std::move(timers)),
      _timer(_timers->createTimer()) {
    _viewport->installEventFilter(this);
    connect(_timer.get(), &Timer::timeout, this, [this] {
        // _pressed is emptied before the emit, so slots run with no press pending. A row removed
        // during the hold makes the persistent index invalid, and nothing is emitted.
        const QModelIndex index = _pressed;
        _pressed = QPersistentModelIndex();
        if (index.isValid())
            emit longPressed(index);
    });
}

LongPressFilter::~LongPressFilter() = default;

bool LongPressFilter::eventFilter(QObject* watched, QEvent* event) {
    // The viewport kept from the start: while the view is being destroyed it can no longer be asked for it.
    if (watched != _viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        _timer->stop();
        _pressed = QPersistentModelIndex();
        if (press->button() != Qt::LeftButton)
            break;
        _pressPoint = press->position().toPoint();
        _pressed = _view->indexAt(_pressPoint);
        if (_pressed.isValid())
            _timer->start(holdTime, true);
        break;
    }
    case QEvent::MouseMove:
        // manhattanLength adds both axes: 5 across and 3 down make 8 and the wait goes on, 5 and 4
        // make 9 and end it.
        if (_timer->isActive() &&
            (static_cast<QMouseEvent*>(event)->position().toPoint() - _pressPoint).manhattanLength() >
                kLongPressSlop)
            _timer->stop();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::Leave:
    case QEvent::Hide:
        _timer->stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
