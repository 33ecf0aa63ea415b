#include "ui/scan/scan_resume_overlay.h"

#include "ui/shell/all_access_config_resume_widget.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace quorvel {

namespace {

// The screen's dark grey at half opacity.
const QColor kResumeVeil(0x33, 0x33, 0x33, 0x80);

} // namespace

ScanResumeOverlay::ScanResumeOverlay(std::optional<ConfigResume> resume,
                                     std::function<void(bool expanded)> onExpandedChanged, bool expanded,
                                     QWidget* screen)
    : QWidget(screen), _onExpandedChanged(std::move(onExpandedChanged)), _shownExpanded(expanded) {
    setObjectName(QStringLiteral("scanResumeOverlay"));
    setAttribute(Qt::WA_NoMousePropagation);
    _resume = new AllAccessConfigResumeWidget(
        std::move(resume),
        [this](bool open) {
            if (_onExpandedChanged)
                _onExpandedChanged(open);
        },
        expanded, this);
    screen->installEventFilter(this);
    place();
    raise();
}

void ScanResumeOverlay::setResume(ConfigResume resume) {
    _resume->setResume(std::move(resume));
    place();
}

void ScanResumeOverlay::setPlace(QPoint topLeft, int rightMargin, int bottomMargin) {
    _topLeft = topLeft;
    _rightMargin = rightMargin;
    _bottomMargin = bottomMargin;
    place();
}

void ScanResumeOverlay::setExpanded(bool expanded) {
    // The header flips the résumé's own flag before the screen gives it here.
    const bool opening = expanded && !_shownExpanded;
    _shownExpanded = expanded;
    // Every focus given by Tab is seen while open, so that a control under the veil passes it on.
    if (expanded)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    _resume->setExpanded(expanded);
    place();
    update();
    // Opened by a tap, the résumé would leave the focus where it was: on the scan field it blocks. Its header
    // is built anew as it opens, and shown a moment later.
    if (opening) {
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<ScanResumeOverlay>(this)] {
                if (self)
                    self->_focusHeader();
            },
            Qt::QueuedConnection);
    }
}

void ScanResumeOverlay::_focusHeader() {
    QWidget* focused = QApplication::focusWidget();
    if (!_shownExpanded || (focused && isAncestorOf(focused)))
        return;
    for (auto* header : _resume->findChildren<QPushButton*>(QStringLiteral("configResumeHeader"))) {
        if (header->isVisible()) {
            header->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void ScanResumeOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _resume->isExpanded() && _onExpandedChanged) {
        event->accept();
        _onExpandedChanged(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ScanResumeOverlay::isExpanded() const {
    return _resume->isExpanded();
}

bool ScanResumeOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        place();
    }
    if (event->type() == QEvent::FocusIn && _shownExpanded && isVisible()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* control = qobject_cast<QWidget*>(watched);
        if (control && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
            _isCovered(*control)) {
            if (QWidget* free = _nextFreeStop(*control, reason == Qt::TabFocusReason)) {
                free->setFocus(reason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ScanResumeOverlay::_isCovered(const QWidget& control) const {
    return parentWidget() && parentWidget()->isAncestorOf(&control) && &control != this &&
           !isAncestorOf(&control);
}

QWidget* ScanResumeOverlay::_nextFreeStop(QWidget& from, bool forward) const {
    // As the toolkit's own Tab goes: a control that hands its focus to another is no stop.
    for (QWidget* next = forward ? from.nextInFocusChain() : from.previousInFocusChain();
         next && next != &from; next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
        if (next->window() == from.window() && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy() &&
            next->isEnabled() && next->isVisibleTo(next->window()) && !_isCovered(*next))
            return next;
    }
    return nullptr;
}

void ScanResumeOverlay::place() {
    auto* screen = parentWidget();
    const QRect area = screen->rect();
    // Open, the résumé takes the room the screen has, up to its own height.
    const int room =
        std::max(AllAccessConfigResumeWidget::collapsedHeight, area.height() - _topLeft.y() - _bottomMargin);
    _resume->setHeightLimit(room);
    const QRect resumeRect(_topLeft, QSize(std::max(0, area.width() - _topLeft.x() - _rightMargin),
                                           std::min(_resume->height(), room)));
    if (_resume->isExpanded()) {
        setGeometry(area);
        _resume->setGeometry(resumeRect);
    } else {
        setGeometry(resumeRect);
        _resume->setGeometry(QRect(QPoint(0, 0), resumeRect.size()));
    }
    raise();
}

void ScanResumeOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (_resume->isExpanded() && !_resume->geometry().contains(event->position().toPoint()) &&
        _onExpandedChanged) {
        _onExpandedChanged(false);
    }
}

void ScanResumeOverlay::paintEvent(QPaintEvent*) {
    if (!_resume->isExpanded())
        return;
    QPainter painter(this);
    painter.setClipRegion(QRegion(rect()).subtracted(_resume->geometry()));
    painter.fillRect(rect(), kResumeVeil);
}

} // namespace quorvel
