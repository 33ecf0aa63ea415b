#pragma once

#include "core/domain/model/catalogue.h"

#include <QFrame>

namespace quorvel {

// A chosen show, read-only: its name, venue and start; dimmed when a zone event of its event sends its
// tickets to the server's external check (never for a show without an event).
class ShowChosenWidget : public QFrame {
    Q_OBJECT
public:
    explicit ShowChosenWidget(Show show, QWidget* parent = nullptr);

    const Show& show() const { return _show; }
    bool isDimmed() const { return _dimmed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Show _show;
    bool _dimmed;
};

} // namespace quorvel
