#pragma once

#include "ui/common/dialog_frame_widget.h"

namespace quorvel {

// The alarm dialog: red title band with a white title on an orange dialog.
class WarningDialogWidget : public DialogFrameWidget {
    Q_OBJECT
public:
    WarningDialogWidget(QList<QWidget*> actions, const QString& title, QWidget* content,
                        QWidget* parent = nullptr)
        : DialogFrameWidget(std::move(actions), title, content, Tone::warning, parent) {
        setObjectName(QStringLiteral("warningDialog"));
    }
};

} // namespace quorvel
