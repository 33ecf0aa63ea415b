#pragma once

#include <QColor>
#include <QWidget>

namespace quorvel {

// The part of the result panel in the verdict's colour. It paints its own rounded background: a style sheet
// in its place polished the block and everything in it again at each change of colour.
class ResultColourBlock : public QWidget {
    Q_OBJECT
public:
    explicit ResultColourBlock(QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    QColor colour() const { return _colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _colour;
};

} // namespace quorvel
