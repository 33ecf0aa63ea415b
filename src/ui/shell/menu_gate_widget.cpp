#include "ui/shell/menu_gate_widget.h"

#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/service_locator.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

MenuGateWidget::MenuGateWidget(std::function<void(bool gatesAvailable)> onGateFound, QWidget* parent)
    : QFrame(parent), _onGateFound(std::move(onGateFound)) {
    setObjectName(QStringLiteral("menuGate"));
    setMinimumHeight(80);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Gate"), this));
}

void MenuGateWidget::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (_asked)
        return;
    _asked = true;
    QMetaObject::invokeMethod(
        this, [this] { auto job = read(); }, Qt::QueuedConnection);
}

QCoro::Task<> MenuGateWidget::read() {
    QPointer<MenuGateWidget> self(this);
    bool available = false;
    try {
        auto& locator = ServiceLocator::instance();
        auto stored = locator.get<GateRepositoryInterface>("keyValue")->findOne(std::string());
        available = (co_await stored).has_value();
        if (!available) {
            auto count = locator.get<GateRepositoryInterface>("database")->totalItems();
            available = co_await count >= 1;
        }
    } catch (const std::exception&) {
        available = false;
    }
    if (self && _onGateFound)
        _onGateFound(available);
}

} // namespace quorvel
