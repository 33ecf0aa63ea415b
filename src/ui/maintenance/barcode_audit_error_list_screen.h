#pragma once

#include "ui/shell/global_screen.h"

namespace quorvel {

class BarcodeAuditErrorListWidget;

// The screen of "/barcode_audit_error_list": the unsent stamps in the screen frame, with the bottom bar.
class BarcodeAuditErrorListScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit BarcodeAuditErrorListScreen(QWidget* parent = nullptr);

    BarcodeAuditErrorListWidget* list() const { return _list; }

private:
    BarcodeAuditErrorListWidget* _list;
};

} // namespace quorvel
