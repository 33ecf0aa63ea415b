#pragma once

#include "ui/common/dialog_frame_widget.h"

namespace quorvel {

// The neutral dialog: a title, a content already styled by its caller and the caller's buttons.
class InfoDialogWidget : public DialogFrameWidget {
    Q_OBJECT
public:
    InfoDialogWidget(QList<QWidget*> actions, const QString& title, QWidget* content,
                     QWidget* parent = nullptr)
        : DialogFrameWidget(std::move(actions), title, content, Tone::info, parent) {
        setObjectName(QStringLiteral("infoDialog"));
    }
};

} // namespace quorvel
