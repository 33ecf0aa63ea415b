#pragma once

#include <QObject>

#include <chrono>
#include <memory>

namespace quorvel {

class Timer;
class TimerSource;

// Counts the taps on the login screen's hidden area: ten taps, each within 3 s of the previous one,
// ask for the secret code. From the 7th tap on, the taps still needed are shown.
class LoginTapCounter : public QObject {
    Q_OBJECT
public:
    static constexpr int kTapsNeeded = 10;
    static constexpr int kFirstCountdownTap = 7;
    static constexpr std::chrono::milliseconds kResetDelay{3000};

    explicit LoginTapCounter(std::shared_ptr<TimerSource> timers, QObject* parent = nullptr);
    ~LoginTapCounter() override;

    void onHiddenAreaTap();

    int count() const { return _count; }
    // The taps still needed while the countdown shows (3, 2, 1), else 0.
    int countdown() const;

signals:
    void countChanged(int count);
    void secretCodeAsked();

private:
    void setCount(int count);

    std::shared_ptr<TimerSource> _timers;
    std::unique_ptr<Timer> _resetTimer;
    int _count = 0;
};

} // namespace quorvel
