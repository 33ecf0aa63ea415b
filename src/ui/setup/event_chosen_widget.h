#pragma once

#include "core/domain/model/catalogue.h"

#include <QFrame>

namespace quorvel {

// A chosen event, read-only: its name, first venue and first show start; dimmed when any of its zone events
// sends its tickets to the server's external check.
class EventChosenWidget : public QFrame {
    Q_OBJECT
public:
    explicit EventChosenWidget(Event event, QWidget* parent = nullptr);

    const Event& eventRecord() const { return _event; }
    bool isDimmed() const { return _dimmed; }

    // At least one zone event of `event` is checked by the server; writes its reasoning to the standard
    // output.
    static bool hasEventExternalCheck(const Event& event);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Event _event;
    bool _dimmed;
};

} // namespace quorvel
