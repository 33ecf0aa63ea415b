#pragma once

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/user.h"
#include "ui/scan/scan_choice_card_widget.h"

#include <functional>

namespace quorvel {

// A stamp offered for a mark-down: its kind, when and by whom, and the window of its rule. A tap hands on
// the stamp.
class ScanBarcodeAuditChoiceWidget : public ScanChoiceCardWidget {
    Q_OBJECT
public:
    ScanBarcodeAuditChoiceWidget(BarcodeAuditPtr stamp, const Device* currentDevice,
                                 std::function<void(const BarcodeAuditPtr&)> onTap,
                                 QWidget* parent = nullptr);
};

} // namespace quorvel
