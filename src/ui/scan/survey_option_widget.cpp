/*
 * Draws one survey answer as a button and passes its press and release on to two callbacks. The
 * constructor turns the option's configuration into colours and a font once, with defaults for
 * what is missing or unreadable, and paintEvent works from those stored values. The base class
 * decides what counts as a press or a click, so mouse and keyboard handling is not repeated here.
 */
#include "ui/scan/survey_option_widget.h"

#include "ui/common/plain_label.h"
#include "ui/theme/custom_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

const QColor surveyPressHighlight{0xD9, 0x31, 0x31};
const QColor surveyPressSplash{0x27, 0xA8, 0x3C};

// Traces the box clockwise from the top left, with one radius for both left corners and another
// for both right ones. arcTo counts angles anticlockwise from three o'clock, so the top right
// corner starts at 90 and sweeps -90 to end at 0. An arc is given by its whole circle's box, hence
// the doubled radii.
QPainterPath surveyRoundedBox(const QRectF& box, qreal left, qreal right) {
    QPainterPath path;
    path.moveTo(box.left() + left, box.top());
    path.lineTo(box.right() - right, box.top());
    path.arcTo(box.right() - 2 * right, box.top(), 2 * right, 2 * right, 90, -90);
    path.lineTo(box.right(), box.bottom() - right);
    path.arcTo(box.right() - 2 * right, box.bottom() - 2 * right, 2 * right, 2 * right, 0, -90);
    path.lineTo(box.left() + left, box.bottom());
    path.arcTo(box.left(), box.bottom() - 2 * left, 2 * left, 2 * left, 270, -90);
    path.lineTo(box.left(), box.top() + left);
    path.arcTo(box.left(), box.top(), 2 * left, 2 * left, 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

SurveyOptionWidget::SurveyOptionWidget(SurveyOption option,
                                       std::function<void(const SurveyOption&)> onRelease,
                                       std::function<void()> onPress, QWidget* parent)
    : QAbstractButton(parent), _option(std::move(option)) {
    setObjectName(QStringLiteral("surveyOption"));
    setCursor(Qt::PointingHandCursor);
    // A missing configuration is read as a default one, so the lines below need no second case.
    const SurveyOptionConfig config = _option.config ? *_option.config : SurveyOptionConfig{};
    _textColor = colorOf(config.textColor, CustomTheme::textDark);
    _backgroundColor = colorOf(config.backgroundColor, CustomTheme::white);
    _borderColor = colorOf(config.borderColor, CustomTheme::teal);
    _labelFont = font();
    _labelFont.setPixelSize(static_cast<int>(config.fontSize.value_or(20)));
    _labelFont.setWeight(static_cast<QFont::Weight>(weightOf(config.fontWeight)));
    const std::string label = _option.value.value_or("");
    // An option whose value is missing or empty shows its id, so the button is not blank.
    setText(QString::fromStdString(label.empty() ? _option.id : label));
    setToolTip(plainToolTip(text()));

    // The press action runs as the button goes down. The release action hangs on clicked, which is
    // not sent when the pointer is let go outside the button, so a press may have no release
    // action after it.
    connect(this, &QAbstractButton::pressed, this, [onPress = std::move(onPress)] {
        if (onPress) {
            onPress();
        }
    });
    connect(this, &QAbstractButton::clicked, this, [this, onRelease = std::move(onRelease)] {
        if (onRelease) {
            onRelease(_option);
        }
    });
}

QColor SurveyOptionWidget::colorOf(const std::optional<std::string>& text, const QColor& fallback) {
    if (!text) {
        return fallback;
    }
    QString digits = QString::fromStdString(*text).toUpper().remove(QLatin1Char('#'));
    // Six digits carry no alpha and are made opaque: "#27A83C" becomes "FF27A83C". With eight
    // digits the first two are the alpha.
    if (digits.size() == 6) {
        digits.prepend(QStringLiteral("FF"));
    }
    bool ok = false;
    const auto argb = digits.toUInt(&ok, 16);
    // Only whole ARGB texts: "zz", an empty text or a stray sign draw with the default.
    if (!ok || digits.size() != 8 || digits.startsWith(QLatin1Char('+')) ||
        digits.startsWith(QLatin1Char('-'))) {
        return fallback;
    }
    return QColor::fromRgba(argb);
}

// Names must match exactly, in lower case; a missing or unknown name gives 400, the same as
// "normal".
int SurveyOptionWidget::weightOf(const std::optional<std::string>& text) {
    static const std::pair<const char*, int> weights[] = {
        {"thin", 100},      {"extra-light", 200}, {"light", 300},      {"normal", 400}, {"medium", 500},
        {"semi-bold", 600}, {"bold", 700},        {"extra-bold", 800}, {"black", 900}};
    for (const auto& [name, weight] : weights) {
        if (text && *text == name) {
            return weight;
        }
    }
    return 400;
}

void SurveyOptionWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect();
    painter.fillRect(card, _borderColor);

    // The border colour shows as a band on the left and a thin line elsewhere.
    const QRectF pressable = card.adjusted(10, 1, -1, -1);
    QPainterPath area;
    area.addRoundedRect(pressable, 10, 10);
    painter.fillPath(area, _borderColor);
    // The corners beside the coloured band are nearly square, at 3 pixels, and the outer ones
    // round, at 10. At the hinted size of 160 by 120 the box starts at (10, 1) and measures 149 by
    // 118.
    const QPainterPath box = surveyRoundedBox(pressable, 3, 10);
    painter.fillPath(box, _backgroundColor);
    // Press feedback over the answer's own colour, so the agent still sees which answer it is.
    if (isDown()) {
        painter.fillPath(box, QColor(surveyPressHighlight.red(), surveyPressHighlight.green(),
                                     surveyPressHighlight.blue(), 60));
        painter.fillPath(
            box, QColor(surveyPressSplash.red(), surveyPressSplash.green(), surveyPressSplash.blue(), 40));
    } else if (underMouse()) {
        const QColor hover = CustomTheme::orange;
        painter.fillPath(box, QColor(hover.red(), hover.green(), hover.blue(), 40));
    }

    painter.setPen(_textColor);
    // A long word in a narrow cell shrinks rather than being cut.
    const QRectF labelBox = pressable.adjusted(10, 10, -10, -10);
    QFont labelFont = _labelFont;
    // Shrinks a copy by one pixel at a time, so the next paint starts from the configured size
    // again. At 8 pixels the loop ends whether or not the text fits; a font configured at 8 or
    // less is drawn as it is.
    while (labelFont.pixelSize() > 8) {
        // Measured with the same flags as the drawing below, otherwise the lines could break at
        // other places than those measured.
        const QRect needed = QFontMetrics(labelFont).boundingRect(labelBox.toRect(),
                                                                  Qt::AlignCenter | Qt::TextWordWrap, text());
        if (needed.width() <= labelBox.width() && needed.height() <= labelBox.height()) {
            break;
        }
        labelFont.setPixelSize(labelFont.pixelSize() - 1);
    }
    painter.setFont(labelFont);
    painter.drawText(labelBox, Qt::AlignCenter | Qt::TextWordWrap, text());
}

} // namespace quorvel
