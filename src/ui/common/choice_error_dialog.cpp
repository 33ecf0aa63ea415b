/*
 * Shows a failure as a message dialog with a single Ok button; a failed load is logged first, then
 * goes through the same dialog with fixed texts.
 */
#include "ui/common/choice_error_dialog.h"

#include "core/platform/log.h"
#include "core/platform/type_name.h"
#include "ui/common/dialog_host.h"
#include "ui/common/message_dialog.h"
#include "ui/l10n/localization.h"

#include <QWidget>

namespace quorvel {

void showChoiceErrorDialog(QWidget* from, const QString& title, const QString& text, bool closeOnOutsideTap) {
    if (!DialogHost::of(from))
        return;
    showMessage(from, title, text, {{S::of(from).ok()}},
                {.objectName = QStringLiteral("choiceErrorDialog"),
                 .textObjectName = QStringLiteral("choiceErrorText"),
                 .closeOnOutsideTap = closeOnOutsideTap});
}

void showChoiceLoadError(QWidget* from, const std::exception_ptr& failure, bool closeOnOutsideTap) {
    // Logged before the host is looked for, so the failure leaves a trace even when no dialog can
    // be shown.
    log::e("Request Error: " + errorText(failure));
    const S s = S::of(from);
    showChoiceErrorDialog(from, s.warningTitle(), s.connectionServerErrorMsg(), closeOnOutsideTap);
}

} // namespace quorvel
