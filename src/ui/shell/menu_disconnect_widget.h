#pragma once

#include "ui/shell/logout_flow.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace quorvel {

// The menu's red "Disconnect" card (mobile layout): a tap starts the log-out. Its label turns orange while
// stamps wait for upload; it checks that once when it is set up.
class MenuDisconnectWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QColor cardColor{0xBE, 0x00, 0x00};

    explicit MenuDisconnectWidget(LogoutFlow::Services logout, QWidget* parent = nullptr);

    LogoutFlow* flow() const { return _flow; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showSynchronized(bool synchronised);

    LogoutFlow* _flow;
    QLabel* _icon;
    QLabel* _label;
};

} // namespace quorvel
