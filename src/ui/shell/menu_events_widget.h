#pragma once

#include <QFrame>

namespace quorvel {

// Stand-in until the real events card lands.
class MenuEventsWidget : public QFrame {
    Q_OBJECT
public:
    explicit MenuEventsWidget(bool loadFlag, QWidget* parent = nullptr);
};

} // namespace quorvel
