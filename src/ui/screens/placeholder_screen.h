#pragma once

#include <QWidget>

namespace quorvel {

// Shown until the real start-up screens exist.
class PlaceholderScreen : public QWidget {
public:
    explicit PlaceholderScreen(QWidget* parent = nullptr);
};

} // namespace quorvel
