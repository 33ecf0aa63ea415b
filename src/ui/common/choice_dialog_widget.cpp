/*
 * Passes a choice's buttons, title and content to the common dialog frame, with a look that
 * carries the subtitle and drops the title row when the title is empty.
 */
#include "ui/common/choice_dialog_widget.h"

namespace quorvel {

namespace {
DialogFrameWidget::Look choiceLook(const QString& subtitle) {
    DialogFrameWidget::Look look;
    look.subtitle = subtitle;
    look.hideEmptyTitle = true;
    return look;
}
} // namespace

ChoiceDialogWidget::ChoiceDialogWidget(QList<QWidget*> actions, const QString& title, const QString& subtitle,
                                       QWidget* content, QWidget* parent)
    : DialogFrameWidget(std::move(actions), title, content, choiceLook(subtitle), parent) {
    setObjectName(QStringLiteral("choiceDialog"));
}

} // namespace quorvel
