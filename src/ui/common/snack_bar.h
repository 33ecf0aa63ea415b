#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

class QLabel;

namespace quorvel {

class Timer;

// A short message floating near the bottom of a window, over its screens, that goes away by itself.
// One at a time per window: a new one replaces the one shown. Its timer comes from the window's timers.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    // Shows `text`, centred, on `background` over `window` for `duration`; the bar deletes itself after.
    static SnackBar* showOn(QWidget* window, const QString& text, const QColor& background,
                            std::chrono::milliseconds duration);
    ~SnackBar() override;

    QString text() const;
    QColor background() const { return _background; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* window, const QString& text, const QColor& background);
    void place();

    QLabel* _label;
    QColor _background;
    std::unique_ptr<Timer> _timer;
};

} // namespace quorvel
