/*
 * Places a text and a painted bar in a box layout whose direction, size policies and item order
 * follow from the chosen side. In a row the bar has a fixed width and grows in height; in a column
 * it has a fixed height and grows in width. The constructor settles all of this once, and
 * afterwards the bar just repaints itself at whatever size the layout gives it.
 */
#include "ui/common/text_with_border.h"
#include "ui/common/plain_label.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quorvel {

namespace {

constexpr int kBorderGap = 8;
constexpr qreal kBorderBarRadius = 2;

// The bar: a box in one colour with slightly rounded corners.
class TextBorderBar : public QWidget {
public:
    TextBorderBar(const QColor& colour, QWidget* parent) : QWidget(parent), _colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The default pen would draw an outline around the bar.
        painter.setPen(Qt::NoPen);
        painter.setBrush(_colour);
        painter.drawRoundedRect(QRectF(rect()), kBorderBarRadius, kBorderBarRadius);
    }

private:
    QColor _colour;
};

} // namespace

TextWithBorder::TextWithBorder(const QString& text, qreal fontSize, int fontWeight, const QColor& textColor,
                               const QColor& barColor, int barThickness, int barLength, const QMargins& inset,
                               BorderSide side, QWidget* parent)
    : QWidget(parent), _side(side) {
    setObjectName(QStringLiteral("textWithBorder"));
    auto* label = new PlainLabel(text, this);
    label->setObjectName(QStringLiteral("textWithBorderText"));
    QFont textFont = label->font();
    // Pixel sizes are whole numbers, so 17.6 becomes 18.
    textFont.setPixelSize(qRound(fontSize));
    textFont.setWeight(static_cast<QFont::Weight>(fontWeight));
    label->setFont(textFont);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, textColor);
    label->setPalette(colours);

    auto* bar = new TextBorderBar(barColor, this);
    bar->setObjectName(QStringLiteral("textWithBorderBar"));

    const bool row = side == BorderSide::left || side == BorderSide::right;
    auto* layout = new QBoxLayout(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(inset);
    layout->setSpacing(kBorderGap);
    if (row) {
        // The row is as high as its taller item; the bar, at least its length high, grows to that height.
        bar->setFixedWidth(barThickness);
        bar->setMinimumHeight(barLength);
        bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // Keeps the row at its hint height in a parent's layout; a taller parent would otherwise
        // stretch the bar too.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        label->setAlignment((side == BorderSide::left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    } else {
        // As wide as the text: the bar stretches across it.
        bar->setMinimumWidth(barThickness);
        // barThickness is measured horizontally and barLength vertically in both directions: here
        // they are the least width and the height.
        bar->setFixedHeight(barLength);
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Holds the widget at the layout's size hint, so a parent cannot widen it. A text 120 wide
        // with a barThickness of 40 gives a bar 120 wide.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    const bool barFirst = side == BorderSide::left || side == BorderSide::top;
    if (barFirst) {
        layout->addWidget(bar);
        // In a row the stretch of 1 gives the spare width to the text, which keeps the bar at its
        // edge.
        layout->addWidget(label, row ? 1 : 0);
    } else {
        layout->addWidget(label, row ? 1 : 0);
        layout->addWidget(bar);
    }
}

} // namespace quorvel
