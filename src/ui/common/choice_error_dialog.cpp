#include "ui/common/choice_error_dialog.h"

#include "core/platform/log.h"
#include "core/platform/type_name.h"
#include "ui/common/dialog_text_label.h"
#include "ui/common/info_dialog_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/l10n/localization.h"
#include "ui/shell/navigator.h"

#include <QPointer>

#include <memory>

namespace quorvel {

void showChoiceErrorDialog(QWidget* from, const QString& title, const QString& text, bool closeOnOutsideTap) {
    Navigator* navigator = Navigator::of(from);
    if (!navigator)
        return;
    QPointer<Navigator> navRef(navigator);
    auto dialogRef = std::make_shared<QPointer<QWidget>>();
    auto* ok = new MainActionButtonWidget(S::of(from).ok(), [navRef, dialogRef] {
        if (navRef)
            navRef->closeDialog(*dialogRef);
    });
    auto* dialog =
        new InfoDialogWidget({ok}, title, dialogTextLabel(text, QStringLiteral("choiceErrorText")));
    dialog->setObjectName(QStringLiteral("choiceErrorDialog"));
    *dialogRef = dialog;
    navigator->openDialog(dialog, closeOnOutsideTap);
}

void showChoiceLoadError(QWidget* from, const std::exception_ptr& failure, bool closeOnOutsideTap) {
    log::e("Request Error: " + errorText(failure));
    const S s = S::of(from);
    showChoiceErrorDialog(from, s.warningTitle(), s.connectionServerErrorMsg(), closeOnOutsideTap);
}

} // namespace quorvel
