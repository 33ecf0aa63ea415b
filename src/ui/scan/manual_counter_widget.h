#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;

namespace quorvel {

// The agent's own tally of the entries recorded on this device, with its reset.
class ManualCounterWidget : public QWidget {
    Q_OBJECT
public:
    ManualCounterWidget(std::int64_t value, std::function<void()> onReset, QWidget* parent = nullptr);
    void setValue(std::int64_t value);

private:
    QLabel* _value;
};

} // namespace quorvel
