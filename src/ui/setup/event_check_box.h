#pragma once

#include <QColor>
#include <QWidget>

namespace quorvel {

// A square check box drawn by hand: ticked, a white check mark on `fill` (or a `mark`-coloured check on
// white when `fill` is white); not ticked, an empty frame. It only draws; its owner decides what a tap does.
class EventCheckBox : public QWidget {
    Q_OBJECT
public:
    EventCheckBox(int side, QColor fill, QColor mark, QWidget* parent = nullptr);

    bool isTicked() const { return _ticked; }
    void setTicked(bool ticked);
    void setGreyed(bool greyed);

    QSize sizeHint() const override { return {_side, _side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _side;
    QColor _fill;
    QColor _mark;
    bool _ticked = false;
    bool _greyed = false;
};

} // namespace quorvel
