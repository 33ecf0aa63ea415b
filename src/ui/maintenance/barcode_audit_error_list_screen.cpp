/*
 * Wraps the list widget in the screen frame, which receives it as its content; the typed pointer
 * is then read back from content().
 */
#include "ui/maintenance/barcode_audit_error_list_screen.h"

namespace quorvel {

BarcodeAuditErrorListScreen::BarcodeAuditErrorListScreen(BarcodeAuditErrorListWidget::Services services,
                                                         QWidget* parent)
    : GlobalScreen(new BarcodeAuditErrorListWidget(std::move(services)), true, true, NavItem::none, parent),
      _list(qobject_cast<BarcodeAuditErrorListWidget*>(content())) {
    setObjectName(QStringLiteral("barcodeAuditErrorListScreen"));
}

} // namespace quorvel
