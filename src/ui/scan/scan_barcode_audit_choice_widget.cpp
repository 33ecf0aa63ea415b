/*
 * Turns a stamp into a choice card: its texts are worked out once, at construction, and a click
 * hands the same stamp to the callback.
 */
#include "ui/scan/scan_barcode_audit_choice_widget.h"

#include "ui/scan/ticket_detail_rules.h"

namespace quorvel {

// `stamp` must not be null, as both texts are read through it.
ScanBarcodeAuditChoiceWidget::ScanBarcodeAuditChoiceWidget(BarcodeAuditPtr stamp, const Device* currentDevice,
                                                           std::function<void(const BarcodeAuditPtr&)> onTap,
                                                           QWidget* parent)
    : ScanChoiceCardWidget(
          {stampChoiceTitle(*stamp, currentDevice), stampChoiceSubtitle(*stamp), kChoiceCardWhite,
           kStampChoiceSubtitleColor},
          [stamp, onTap = std::move(onTap)] {
              if (onTap) {
                  onTap(stamp);
              }
          },
          parent) {}

} // namespace quorvel
