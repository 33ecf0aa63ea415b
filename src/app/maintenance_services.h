#pragma once

#include "ui/maintenance/barcode_audit_error_list_widget.h"
#include "ui/maintenance/logs_viewer_widget.h"
#include "ui/maintenance/tests_widget.h"

namespace quorvel {

// What the maintenance pages use, from the start-up's registrations.
BarcodeAuditErrorListWidget::Services unsentStampsServices();
LogsViewerWidget::Services logsViewerServices();
TestsWidget::Services testsPageServices();

} // namespace quorvel
