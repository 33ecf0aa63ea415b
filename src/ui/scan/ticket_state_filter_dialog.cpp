/*
 * Wraps a picker in a rounded white box and computes the size it asks for from the picker's own
 * hint and the window's size.
 */
#include "ui/scan/ticket_state_filter_dialog.h"

#include "ui/theme/custom_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int kStateDialogLeast = 300;
constexpr double kStateDialogMostShare = 0.8;
} // namespace

TicketStateFilterDialog::TicketStateFilterDialog(QWidget* picker, QWidget* window) : _window(window) {
    setObjectName(QStringLiteral("ticketStateFilterDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picker);
    // The stretch takes the spare height, so a short picker stays at the top.
    layout->addStretch(1);
}

QSize TicketStateFilterDialog::sizeHint() const {
    QSize hint = layout()->sizeHint().expandedTo(QSize(kStateDialogLeast, kStateDialogLeast));
    // The window's cap comes last and wins over the least size: a window 350 wide gives 280, not
    // 300.
    if (_window) {
        hint = hint.boundedTo(_window->size() * kStateDialogMostShare);
    }
    return hint;
}

void TicketStateFilterDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, CustomTheme::white);
}

} // namespace quorvel
