#include "ui/shell/menu_zone_widget.h"

#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/service_locator.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

MenuZoneWidget::MenuZoneWidget(std::function<void(bool zoneFound)> onZoneFound, QWidget* parent)
    : QFrame(parent), _onZoneFound(std::move(onZoneFound)) {
    setObjectName(QStringLiteral("menuZone"));
    setMinimumHeight(80);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Zone"), this));
}

void MenuZoneWidget::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (_asked)
        return;
    _asked = true;
    QMetaObject::invokeMethod(
        this, [this] { auto job = read(); }, Qt::QueuedConnection);
}

QCoro::Task<> MenuZoneWidget::read() {
    QPointer<MenuZoneWidget> self(this);
    bool found = false;
    try {
        auto zones = ServiceLocator::instance().get<ZoneRepositoryInterface>("keyValue");
        auto job = zones->findOne(std::string());
        found = (co_await job).has_value();
    } catch (const std::exception&) {
    }
    if (self && _onZoneFound)
        _onZoneFound(found);
}

} // namespace quorvel
