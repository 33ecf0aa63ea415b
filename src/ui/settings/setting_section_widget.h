#pragma once

#include "ui/common/plain_label.h"

#include <QLabel>

namespace quorvel {

// The bold title that starts a group of setting rows.
class SettingSectionWidget : public PlainLabel {
    Q_OBJECT
public:
    explicit SettingSectionWidget(const QString& title, QWidget* parent = nullptr);
};

} // namespace quorvel
