#pragma once

#include "core/domain/model/catalogue.h"

#include <QFrame>

namespace quorvel {

// A chosen event, read-only: its name; dimmed when its tickets go to the server's external check.
class EventChosenWidget : public QFrame {
    Q_OBJECT
public:
    explicit EventChosenWidget(Event event, QWidget* parent = nullptr);

    const Event& event() const { return _event; }
    // The last of its zone events is checked by the server.
    static bool isExternallyChecked(const Event& event);

private:
    Event _event;
};

} // namespace quorvel
