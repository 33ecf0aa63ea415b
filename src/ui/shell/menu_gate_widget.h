#pragma once

#include <QFrame>

#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

// Stand-in until the real gate card lands: reports whether gates are available after its first frame.
class MenuGateWidget : public QFrame {
    Q_OBJECT
public:
    explicit MenuGateWidget(std::function<void(bool gatesAvailable)> onGateFound, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> read();

    std::function<void(bool)> _onGateFound;
    bool _asked = false;
};

} // namespace quorvel
