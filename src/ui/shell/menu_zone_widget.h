#pragma once

#include <QFrame>

#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

// Stand-in until the real zone card lands: reports whether a zone is stored after its first frame.
class MenuZoneWidget : public QFrame {
    Q_OBJECT
public:
    explicit MenuZoneWidget(std::function<void(bool zoneFound)> onZoneFound, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> read();

    std::function<void(bool)> _onZoneFound;
    bool _asked = false;
};

} // namespace quorvel
