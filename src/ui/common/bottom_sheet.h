#pragma once

#include <QDialog>

#include <functional>

namespace quorvel {

// Temporary stand-in of the shared bottom sheet (replaced by the common one on merge): a modal dialog
// docked to the bottom of a window; Escape closes it without a choice.
class BottomSheet : public QDialog {
    Q_OBJECT
public:
    static BottomSheet* open(QWidget* content, QWidget* from, std::function<void()> onClosed = {});
    static bool closeSheetOf(const QWidget* contentOrChild);

private:
    BottomSheet(QWidget* content, QWidget* window);
};

} // namespace quorvel
