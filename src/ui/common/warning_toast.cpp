/*
 * Slides a warning down from a window's top edge and removes it after a fixed life. showOn clears
 * earlier toasts, builds the new one and starts two timers: one calls _place until the slide is
 * over, the other ends the toast. _place works from the clock's elapsed time, not from counted
 * ticks, so a late tick or a window resize still gives the right position.
 */
#include "ui/common/warning_toast.h"

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "ui/common/plain_label.h"
#include "ui/common/result_icon_widget.h"
#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace quorvel {

namespace {
constexpr int kToastMaxWidth = 560;
constexpr int kToastSideMargin = 15;
constexpr int kToastSideBar = 8;
constexpr int kToastIconSize = 32;
constexpr std::chrono::milliseconds kFrame{16};
} // namespace

WarningToast* WarningToast::showOn(QWidget* window, const QString& text, std::shared_ptr<Clock> clock,
                                   std::shared_ptr<TimerSource> timers) {
    if (!window)
        return nullptr;
    // Deleted at once, so two toasts never overlap. This also catches one already hidden that
    // still waits for its deleteLater.
    for (WarningToast* shown : window->findChildren<WarningToast*>(Qt::FindDirectChildrenOnly))
        delete shown;
    auto* toast = new WarningToast(window, text, std::move(clock));
    toast->_frames = timers->createTimer();
    connect(toast->_frames.get(), &Timer::timeout, toast, [toast] { toast->_place(); });
    toast->_frames->start(kFrame, false);
    toast->_life = timers->createTimer();
    connect(toast->_life.get(), &Timer::timeout, toast, [toast] {
        toast->hide();
        // Deferred, because this runs inside a signal of _life, which the toast owns and destroys
        // with itself.
        toast->deleteLater();
    });
    toast->_life->start(lifeTime, true);
    // Sets the starting place above the edge before the first show, so no frame appears elsewhere.
    toast->_place();
    toast->show();
    toast->raise();
    return toast;
}

// _clock is declared before _shownAtMicros and so is already set when the start time is read from
// it; it must not be null.
WarningToast::WarningToast(QWidget* window, const QString& text, std::shared_ptr<Clock> clock)
    : QWidget(window), _clock(std::move(clock)), _shownAtMicros(_clock->monotonicMicros()),
      _ease(QEasingCurve::BezierSpline) {
    setObjectName(QStringLiteral("warningToast"));
    // The scan field keeps the focus and the clicks go to what is under the toast.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps the icon on the left, next to the side bar that paintEvent draws there.
    setLayoutDirection(Qt::LeftToRight);
    // The usual "ease" curve: a quick start that settles slowly.
    _ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));

    auto* icon = new ResultIconWidget(kToastIconSize, this);
    icon->setObjectName(QStringLiteral("warningToastIcon"));
    icon->setIcon(ResultIcon::warningTriangle, secondaryColour);
    auto* label = new PlainLabel(text, this);
    label->setObjectName(QStringLiteral("warningToastText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px; font-weight: bold; background: transparent;")
            .arg(CustomTheme::textDark.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kToastSideBar + 12, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(label, 1);
    window->installEventFilter(this);
}

// Defined here because destroying the unique_ptr members needs the complete Timer type.
WarningToast::~WarningToast() = default;

void WarningToast::_place() {
    QWidget* window = parentWidget();
    // A window 800 wide gives 560, one 400 wide gives 370, and one narrower than both margins
    // gives 0.
    const int width = std::min(kToastMaxWidth, std::max(0, window->width() - 2 * kToastSideMargin));
    // The text wraps, so the height depends on the width.
    const int height = std::max(heightForWidth(width), sizeHint().height());
    const double elapsed = double(_clock->monotonicMicros() - _shownAtMicros) / 1000.0;
    const double progress = std::clamp(elapsed / double(slideTime.count()), 0.0, 1.0);
    if (progress >= 1.0 && _frames)
        _frames->stop();
    const double hiddenTop = -height;
    // With a height of 56 the top runs from -56 to 16; where the curve gives 0.5 it is -20.
    const int top = int(std::lround(hiddenTop + (topMargin - hiddenTop) * _ease.valueForProgress(progress)));
    setGeometry((window->width() - width) / 2, top, width, height);
}

bool WarningToast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        _place();
    return QWidget::eventFilter(watched, event);
}

void WarningToast::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF box(rect());
    painter.setBrush(secondaryColour);
    painter.drawRoundedRect(box, 8, 8);
    painter.setBrush(CustomTheme::orange);
    painter.drawRoundedRect(box.adjusted(kToastSideBar, 0, 0, 0), 8, 8);
    // Squares the orange part's left corners against the bar and stops 8 short of the right edge,
    // leaving the round corners there.
    painter.drawRect(box.adjusted(kToastSideBar, 0, -8, 0));
}

} // namespace quorvel
