#include "ui/maintenance/barcode_audit_error_list_screen.h"

#include "ui/maintenance/barcode_audit_error_list_widget.h"

namespace quorvel {

BarcodeAuditErrorListScreen::BarcodeAuditErrorListScreen(QWidget* parent)
    : GlobalScreen(new BarcodeAuditErrorListWidget, true, true, NavItem::none, parent),
      _list(qobject_cast<BarcodeAuditErrorListWidget*>(content())) {
    setObjectName(QStringLiteral("barcodeAuditErrorListScreen"));
}

} // namespace quorvel
