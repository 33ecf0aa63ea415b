#include "ui/common/responsive_layout.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

ResponsiveLayout::ResponsiveLayout(Builder mobileBuilder, Builder tabletBuilder, Builder desktopBuilder,
                                   QWidget* parent)
    : QWidget(parent), _mobile(std::move(mobileBuilder)), _tablet(std::move(tabletBuilder)),
      _desktop(std::move(desktopBuilder)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuildIfNeeded(true);
}

ResponsiveLayout::Kind ResponsiveLayout::kindFor(const QSizeF& windowSize) {
    const qreal longest = std::max(windowSize.width(), windowSize.height());
    if (longest >= 1784)
        return Kind::desktop;
    if (longest >= 1024)
        return Kind::tablet;
    return Kind::mobile;
}

ResponsiveLayout::Kind ResponsiveLayout::kindOf(const QWidget* widget) {
    if (!widget)
        return Kind::mobile;
    return kindFor(QSizeF(widget->window()->size()));
}

qreal ResponsiveLayout::getResponsiveFontSize(const QWidget* widget, qreal baseSize) {
    switch (kindOf(widget)) {
    case Kind::desktop:
        return baseSize * 1.4;
    case Kind::tablet:
        return baseSize * 1.2;
    case Kind::mobile:
        break;
    }
    return baseSize;
}

bool ResponsiveLayout::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        watchWindow();
        rebuildIfNeeded(false);
    }
    return QWidget::event(event);
}

bool ResponsiveLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _watchedWindow && event->type() == QEvent::Resize)
        rebuildIfNeeded(false);
    return QWidget::eventFilter(watched, event);
}

void ResponsiveLayout::watchWindow() {
    QWidget* top = window();
    if (top == _watchedWindow)
        return;
    if (_watchedWindow)
        _watchedWindow->removeEventFilter(this);
    _watchedWindow = top;
    if (top != this)
        top->installEventFilter(this);
}

void ResponsiveLayout::rebuildIfNeeded(bool force) {
    const Kind kind = kindOf(this);
    if (!force && _built && kind == _kind)
        return;
    _kind = kind;
    _built = true;
    const Builder& builder = kind == Kind::desktop ? _desktop : kind == Kind::tablet ? _tablet : _mobile;
    // The new content first: it may take over widgets that live in the old one.
    QWidget* next = builder ? builder(this) : nullptr;
    if (_current) {
        layout()->removeWidget(_current);
        delete _current.data();
    }
    _current = next;
    if (next) {
        next->setParent(this);
        layout()->addWidget(next);
        next->show();
    }
    emit kindChanged(kind);
}

} // namespace quorvel
