#pragma once

#include <QWidget>

namespace quorvel {

// Shown while the start-up prepares the device: the logo, a wait message and a spinner. No control.
class WaitingInitScreen : public QWidget {
    Q_OBJECT
public:
    explicit WaitingInitScreen(QWidget* parent = nullptr);
};

} // namespace quorvel
