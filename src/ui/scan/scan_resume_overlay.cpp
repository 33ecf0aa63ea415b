#include "ui/scan/scan_resume_overlay.h"

#include "ui/shell/all_access_config_resume_widget.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace quorvel {

namespace {

// The screen's dark grey at half opacity.
const QColor kResumeVeil(0x33, 0x33, 0x33, 0x80);

} // namespace

ScanResumeOverlay::ScanResumeOverlay(std::optional<ConfigResume> resume,
                                     std::function<void(bool expanded)> onExpandedChanged, bool expanded,
                                     QWidget* screen)
    : QWidget(screen), _onExpandedChanged(std::move(onExpandedChanged)) {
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
    _resume->setExpanded(expanded);
    place();
    update();
}

bool ScanResumeOverlay::isExpanded() const {
    return _resume->isExpanded();
}

bool ScanResumeOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        place();
    }
    return QWidget::eventFilter(watched, event);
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
