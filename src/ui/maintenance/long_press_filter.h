#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>

#include <chrono>
#include <memory>

class QAbstractItemView;
class QWidget;

namespace quorvel {

class Timer;
class TimerSource;

// Turns the left button held still on a row of a view for half a second into longPressed; a release, a
// move of more than a few pixels or a press elsewhere ends the wait.
class LongPressFilter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds holdTime{500};

    LongPressFilter(QAbstractItemView* view, std::shared_ptr<TimerSource> timers);
    ~LongPressFilter() override;

signals:
    void longPressed(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* _view;
    QWidget* _viewport;
    // Kept while its timer lives.
    std::shared_ptr<TimerSource> _timers;
    std::unique_ptr<Timer> _timer;
    QPersistentModelIndex _pressed;
    QPoint _pressPoint;
};

} // namespace quorvel
