#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace quorvel {

// One legend line of the gauge: a rounded square of the colour, then count + " " + label in bold on at most
// two lines, ended by an ellipsis when longer; centred in its place, sized by the width it is given.
class CountTicketWidget : public QWidget {
    Q_OBJECT
public:
    CountTicketWidget(const QString& count, const QString& label, const QColor& colour,
                      QWidget* parent = nullptr);

    QString text() const { return _text; }
    QColor colour() const { return _colour; }
    // The lines drawn at the current width.
    QStringList shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Drawn {
        QFont font;
        QStringList lines;
        qreal squareSide = 0;
        qreal gap = 0;
        qreal lineHeight = 0;
        qreal widest = 0;
    };
    Drawn drawnAt(int width) const;

    QString _text;
    QColor _colour;
};

} // namespace quorvel
