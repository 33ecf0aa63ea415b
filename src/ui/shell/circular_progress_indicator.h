#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace quorvel {

// An endless spinner: an arc turning on a full ring of the background colour.
class CircularProgressIndicator : public QWidget {
    Q_OBJECT
public:
    CircularProgressIndicator(QColor color, QColor background, int strokeWidth, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor _color;
    QColor _background;
    int _strokeWidth;
    int _angle = 0;
    // A pure animation with no effect on logic: the event loop's own timer is enough.
    QTimer* _timer;
};

} // namespace quorvel
