#include "ui/common/responsive_layout.h"

#include "ui/common/tab_stops.h"
#include "ui/common/window_size_watch.h"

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
    new WindowSizeWatch(this, [this] { rebuildIfNeeded(false); });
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

void ResponsiveLayout::rebuildIfNeeded(bool force) {
    const Kind kind = kindOf(this);
    if (!force && _built && kind == _kind)
        return;
    _kind = kind;
    _built = true;
    const Builder& builder = kind == Kind::desktop ? _desktop : kind == Kind::tablet ? _tablet : _mobile;
    // A focus in the content goes on in the new content, on the control of the same name where there is one:
    // the agent's next key must not be lost with the old content.
    const FocusAcrossRebuild focus(_current);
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
        focus.giveTo(*next);
    }
    emit kindChanged(kind);
}

} // namespace quorvel
