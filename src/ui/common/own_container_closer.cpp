/*
 * Uses the QObject parent as its only link to the widget; close tries a bottom sheet first, then
 * the dialog host.
 */
#include "ui/common/own_container_closer.h"

#include "ui/common/bottom_sheet.h"
#include "ui/common/dialog_host.h"

#include <QWidget>

namespace quorvel {

void OwnContainerCloser::moveInto(QWidget* widget) {
    setParent(widget);
}

bool OwnContainerCloser::close() const {
    auto* widget = qobject_cast<QWidget*>(parent());
    // A parent that is no widget closes nothing.
    if (!widget)
        return false;
    if (BottomSheet::closeSheetOf(widget))
        return true;
    DialogHost* host = DialogHost::of(widget);
    return host && host->closeDialog(widget);
}

} // namespace quorvel
