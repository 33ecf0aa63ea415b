#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quorvel {

// Disables and enables the controls of one holder without losing the keyboard focus. The toolkit hands the
// focus of a control it disables to the next control of the chain, where the agent's next Enter or Space acts
// on something never chosen; here the focus waits in the holder (no Tab stop) and goes back to the control as
// soon as it is enabled again, unless the agent moved it meanwhile. The holder shows the mark meanwhile when
// the control showed it.
class FocusParking : public QObject {
    Q_OBJECT
public:
    explicit FocusParking(QWidget& holder);

    void setEnabled(QWidget& control, bool enabled);

private:
    QWidget& _holder;
    QPointer<QWidget> _parked;
    bool _markShown = false;
};

} // namespace quorvel
