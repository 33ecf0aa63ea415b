/*
 * Draws a two-line focus frame as a child widget laid over a control. The ring filters the
 * control's events: focus that comes other than by the mouse shows it, lost focus hides it, and a
 * resize or a new child keeps it covering the control. Being a child, it is found by a search of
 * the control's children and deleted with the control.
 */
#include "ui/theme/focus_ring.h"

#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr qreal kRingRadius = 10;
constexpr qreal kInnerLineWidth = 2.0;

} // namespace

FocusRing::FocusRing(QWidget& control) : QWidget(&control), _control(control) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control.installEventFilter(this);
    // A control that already has the focus sends no FocusIn now, so the ring shows at once,
    // whatever gave the focus.
    if (control.hasFocus())
        showOver();
}

FocusRing* FocusRing::attach(QWidget& control) {
    if (FocusRing* ring = of(control))
        return ring;
    return new FocusRing(control);
}

FocusRing* FocusRing::of(const QWidget& control) {
    // Direct children only: a container must not return the ring of a control inside it.
    return control.findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
}

bool FocusRing::isShownOn(const QWidget& control) {
    const FocusRing* ring = of(control);
    return ring && ring->isVisible();
}

void FocusRing::showOver() {
    setGeometry(_control.rect());
    raise();
    show();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &_control) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
                showOver();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        case QEvent::Resize:
            setGeometry(_control.rect());
            break;
        case QEvent::ChildAdded:
            // A child added later would cover the ring.
            if (isVisible())
                raise();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A third of the shorter side caps the radius: 60 high gives 10, 24 high gives 8.
    const qreal radius = std::min<qreal>(kRingRadius, std::min(width(), height()) / 3.0);
    const QRectF outer = QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0);
    painter.setPen(QPen(CustomTheme::teal, kWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outer, radius, radius);
    // Inset 3 + 1 = 4: the 2 wide white line covers 3 to 5 from the edge, just inside the teal
    // one.
    const qreal inset = kWidth + kInnerLineWidth / 2.0;
    const QRectF inner = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(CustomTheme::white, kInnerLineWidth));
    painter.drawRoundedRect(inner, std::max<qreal>(radius - kWidth, 0), std::max<qreal>(radius - kWidth, 0));
}

} // namespace quorvel
