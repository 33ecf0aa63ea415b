#pragma once

#include <QLabel>

namespace quorvel {

// The red strip that says the server cannot be reached, shown on the navigation bars while offline.
class OfflineTagWidget : public QLabel {
    Q_OBJECT
public:
    static constexpr int kHeight = 12;
    explicit OfflineTagWidget(QWidget* parent = nullptr);
};

} // namespace quorvel
