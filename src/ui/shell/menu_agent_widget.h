#pragma once

#include <QFrame>

namespace quorvel {

// Stand-in until the real agent card lands.
class MenuAgentWidget : public QFrame {
    Q_OBJECT
public:
    explicit MenuAgentWidget(QWidget* parent = nullptr);
};

} // namespace quorvel
