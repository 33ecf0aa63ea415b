#pragma once

#include "ui/common/dialog_frame_widget.h"

namespace quorvel {

// A choice among several items: a title (no title row when it is empty), a subtitle under it in the band
// (nothing when empty), any content at 70 % of the window's width, and the caller's buttons.
class ChoiceDialogWidget : public DialogFrameWidget {
    Q_OBJECT
public:
    ChoiceDialogWidget(QList<QWidget*> actions, const QString& title, const QString& subtitle,
                       QWidget* content, QWidget* parent = nullptr);
};

} // namespace quorvel
