#pragma once

#include <QDateTime>
#include <QWidget>

#include <memory>

class QLabel;

namespace quorvel {

class Clock;
class Timer;
class TimerSource;

// The top bar of the tablet and desktop layouts: the product's title and version at the left, the maker's
// logo in the middle, the date and the time at the right, renewed every second.
class AppBarDesktopWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    static constexpr int kLeadingWidth = 250;
    static constexpr int kLogoHeight = 35;
    static constexpr int kClockRightMargin = 30;

    // The clock is renewed by a timer of `timers`.
    AppBarDesktopWidget(std::shared_ptr<Clock> clock, std::shared_ptr<TimerSource> timers,
                        QWidget* parent = nullptr);
    ~AppBarDesktopWidget() override;

    QDateTime shownTime() const { return _time; }
    // "12/31/26 - 23:59": what the clock shows, as plain text.
    QString clockText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initClockTimer();
    void tick();
    void showTime();
    void placeLogo();

    std::shared_ptr<Clock> _clock;
    std::shared_ptr<TimerSource> _timers;
    std::unique_ptr<Timer> _timer;
    QDateTime _time;
    QLabel* _logo;
    QLabel* _date;
    QLabel* _clockTime;
};

} // namespace quorvel
