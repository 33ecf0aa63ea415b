/*
 * Builds a snack bar as a direct child of the window it covers, and keeps it above the bottom edge
 * until its timer fires. Showing one looks up the window's services, removes the bar already
 * there, then creates, times, places and raises the new one. The bar filters its window's events
 * to follow each resize.
 */
#include "ui/common/snack_bar.h"

#include "core/platform/timer_source.h"
#include "ui/common/dialog_host.h"
#include "ui/common/plain_label.h"
#include "ui/common/window_services.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quorvel {

namespace {
constexpr int kSnackBarMargin = 15;
constexpr int kSnackBarMinimumHeight = 48;
} // namespace

SnackBar* SnackBar::showOn(QWidget* window, const QString& text, const QColor& background,
                           std::chrono::milliseconds duration) {
    // The program's window holds the application, and the application the navigator: the services are found
    // below the window as well as above it.
    const DialogHost* host = window ? DialogHost::of(window) : nullptr;
    // Without a host above or below the window there are no timers, so no bar is made and the
    // caller gets null. A null window ends the same way.
    if (!host && window)
        host = window->findChild<DialogHost*>();
    if (!host)
        return nullptr;
    TimerSource& timers = *host->services().timers;
    // Runs before the new bar exists, or the search would find and delete that one too.
    for (SnackBar* shown : window->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly))
        delete shown;
    auto* bar = new SnackBar(window, text, background);
    bar->_timer = timers.createTimer();
    connect(bar->_timer.get(), &Timer::timeout, bar, [bar] {
        // The bar owns the timer that is emitting here, so deletion waits for the event loop;
        // hiding takes effect at once.
        bar->hide();
        bar->deleteLater();
    });
    bar->_timer->start(duration, true);
    bar->place();
    bar->show();
    bar->raise();
    return bar;
}

SnackBar::SnackBar(QWidget* window, const QString& text, const QColor& background)
    : QWidget(window), _label(new PlainLabel(text, this)), _background(background) {
    setObjectName(QStringLiteral("snackBar"));
    _label->setObjectName(QStringLiteral("snackBarText"));
    _label->setAlignment(Qt::AlignCenter);
    _label->setWordWrap(true);
    _label->setStyleSheet(QStringLiteral("color: white; font-size: 16px; background: transparent;"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(_label);
    window->installEventFilter(this);
}

// Defined here, where Timer is a complete type, as the unique_ptr needs to delete it.
SnackBar::~SnackBar() = default;

QString SnackBar::text() const {
    return _label->text();
}

void SnackBar::place() {
    QWidget* window = parentWidget();
    const int width = std::max(0, window->width() - 2 * kSnackBarMargin);
    // Wrapped text needs more height on a narrow window. In a 400 by 600 window, a one-line bar is
    // 370 wide and 48 high, with its top at 537.
    const int height = std::max(kSnackBarMinimumHeight,
                                heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    setGeometry(kSnackBarMargin, window->height() - kSnackBarMargin - height, width, height);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is passed on, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_background);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
}

} // namespace quorvel
