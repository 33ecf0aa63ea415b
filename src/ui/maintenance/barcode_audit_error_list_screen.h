#pragma once

#include "ui/maintenance/barcode_audit_error_list_widget.h"
#include "ui/shell/global_screen.h"

namespace quorvel {

// The screen of "/barcode_audit_error_list": the unsent stamps in the screen frame, with the bottom bar.
class BarcodeAuditErrorListScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit BarcodeAuditErrorListScreen(BarcodeAuditErrorListWidget::Services services,
                                         QWidget* parent = nullptr);

    BarcodeAuditErrorListWidget* list() const { return _list; }

private:
    BarcodeAuditErrorListWidget* _list;
};

} // namespace quorvel
