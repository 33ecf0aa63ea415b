#pragma once

#include <QWidget>

#include <memory>

class QLabel;

namespace quorvel {

class LoginTapCounter;
class TimerSource;

// The maker's logo under the connect button, the hidden area: taps on it are counted, and from the 7th
// the taps still needed are drawn beside it in large figures.
class LoginHiddenAreaWidget : public QWidget {
    Q_OBJECT
public:
    explicit LoginHiddenAreaWidget(std::shared_ptr<TimerSource> timers, QWidget* parent = nullptr);

    LoginTapCounter* counter() const { return _counter; }
    void setLogoHeight(int height);

signals:
    void secretCodeAsked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showCountdown();

    LoginTapCounter* _counter;
    QLabel* _logo;
    QLabel* _countdown;
    int _logoHeight = 0;
};

} // namespace quorvel
