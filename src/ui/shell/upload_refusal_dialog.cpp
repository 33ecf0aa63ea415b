#include "ui/shell/upload_refusal_dialog.h"

#include "ui/common/info_dialog_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/l10n/localization.h"
#include "ui/shell/navigator.h"

#include <QPointer>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

namespace quorvel::upload_refusal {

QString text(const S& s, const QString& firstLine, std::int64_t stampsLeft) {
    // -1 is no count: an upload of the same element was under way, or the upload failed.
    const QString details = stampsLeft < 0 ? s.synchronizationUnderWayOrFailed()
                                           : s.synchronizationImpossibleDetails(static_cast<int>(
                                                 std::min<std::int64_t>(stampsLeft, INT_MAX)));
    return firstLine + QStringLiteral("\n") + details;
}

void open(Navigator& navigator, const S& s, const QString& title, QWidget* content,
          std::function<void()> onVisualize) {
    QPointer<Navigator> navRef(&navigator);
    auto dialogRef = std::make_shared<QPointer<QWidget>>();
    auto* visualize = new SecondaryActionButtonWidget(
        s.visualize(), [navRef, dialogRef, onVisualize = std::move(onVisualize)] {
            if (navRef) {
                navRef->closeDialog(*dialogRef);
            }
            if (onVisualize) {
                onVisualize();
            }
        });
    auto* ok = new MainActionButtonWidget(s.ok(), [navRef, dialogRef] {
        if (navRef) {
            navRef->closeDialog(*dialogRef);
        }
    });
    auto* dialog = new InfoDialogWidget({visualize, ok}, title, content);
    *dialogRef = dialog;
    navigator.openDialog(dialog, false);
}

} // namespace quorvel::upload_refusal
