#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>

namespace quorvel {

class Clock;
class Timer;
class TimerSource;

// A warning at the top centre of the window: it slides in from the top edge, stays a few seconds and goes.
// It never takes the focus and lets every click through, so the agent scans on while it shows. Its slide and
// its life run on the given clock and timers.
class WarningToast : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds slideTime{1500};
    static constexpr std::chrono::milliseconds lifeTime{5000};
    static constexpr int topMargin = 16;
    static inline const QColor secondaryColour{0xD9, 0x31, 0x31};

    // Shows `text` over `window`, in place of a toast it already shows; the toast deletes itself after.
    static WarningToast* showOn(QWidget* window, const QString& text, std::shared_ptr<Clock> clock,
                                std::shared_ptr<TimerSource> timers);
    ~WarningToast() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WarningToast(QWidget* window, const QString& text, std::shared_ptr<Clock> clock);
    // Where the slide has brought it by now.
    void _place();

    std::shared_ptr<Clock> _clock;
    std::int64_t _shownAtMicros;
    QEasingCurve _ease;
    std::unique_ptr<Timer> _frames;
    std::unique_ptr<Timer> _life;
};

} // namespace quorvel
