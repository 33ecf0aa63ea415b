#pragma once

#include <QObject>

class QWidget;

namespace quorvel {

// For a widget whose answers, given to it as it is built, must close the dialog or bottom sheet it then sits
// in: the answers hold a QPointer to this closer, which moves into the widget once built and goes with it.
class OwnContainerCloser : public QObject {
    Q_OBJECT
public:
    // `keeper` owns the closer until it moves into its widget.
    explicit OwnContainerCloser(QObject* keeper) : QObject(keeper) {}

    // From now on `close` closes the dialog or sheet that holds `widget`.
    void moveInto(QWidget* widget);
    // Closes the open dialog or bottom sheet that holds the widget, and only that one; false when none does.
    bool close() const;
};

} // namespace quorvel
