#pragma once

#include "core/domain/model/catalogue.h"

#include <QFrame>

namespace quorvel {

// A chosen show, read-only: its name; dimmed when its event's tickets go to the server's external check.
class ShowChosenWidget : public QFrame {
    Q_OBJECT
public:
    explicit ShowChosenWidget(Show show, QWidget* parent = nullptr);

    const Show& show() const { return _show; }

private:
    Show _show;
};

} // namespace quorvel
