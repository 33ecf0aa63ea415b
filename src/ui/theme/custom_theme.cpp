/*
 * Turns button styles into Qt style sheets and fonts, and sets the application-wide look. The
 * style functions return plain values; apply() puts such a value on a button, while styleSheetOf()
 * gives it as text. Both go through one helper, which leaves the font out for apply() because the
 * button then carries it as its own QFont.
 */
#include "ui/theme/custom_theme.h"

#include "ui/theme/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPalette>

namespace quorvel {

namespace {

// Alpha comes first, the order Qt style sheets read: teal gives "#ff0f999a".
QString cssColor(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// The first arg() call fills %1 to %4 in one pass; each later call takes the lowest number left,
// so the order of the calls must follow the numbers. Without the font, %4 becomes empty text.
QString buttonStyleSheetOf(const CustomTheme::ButtonStyle& style, bool withFont) {
    const QString font = withFont ? QStringLiteral(" font-size: %1px; font-weight: %2;")
                                        .arg(style.fontPixelSize)
                                        .arg(style.fontWeight)
                                  : QString();
    // A hairline border; pressed and hovered states only darken the fill, as a ripple would.
    return QStringLiteral("QAbstractButton { color: %1; background-color: %2; border: 1px solid %3;"
                          " border-radius: 10px;%4 padding: %5px %6px; }"
                          "QAbstractButton:hover { background-color: %7; }"
                          "QAbstractButton:pressed { background-color: %8; }")
        .arg(cssColor(style.text), cssColor(style.fill), cssColor(style.border), font)
        .arg(style.verticalPadding)
        .arg(style.horizontalPadding)
        .arg(cssColor(style.fill.darker(106)), cssColor(style.fill.darker(115)));
}

} // namespace

CustomTheme::ButtonStyle CustomTheme::outlinedButton() {
    return {white, teal, teal};
}

CustomTheme::ButtonStyle CustomTheme::outlinedButtonInactive() {
    ButtonStyle style{white, paleTeal, paleTeal};
    style.fontWeight = 400;
    return style;
}

CustomTheme::ButtonStyle CustomTheme::outlinedButtonCancel() {
    return {white, textDark, textDark};
}

CustomTheme::ButtonStyle CustomTheme::outlinedButtonSecondary() {
    return {textDark, white, border};
}

CustomTheme::ButtonStyle CustomTheme::outlinedButtonAlert() {
    return {white, red, red};
}

CustomTheme::ButtonStyle CustomTheme::outlinedButtonMenu() {
    ButtonStyle style{white, teal, teal};
    style.fontPixelSize = 12;
    style.fontWeight = 400;
    // A default QSize is -1 x -1 and so not valid: apply() then skips its resize, but its minimum
    // of 100 x 60 still holds.
    style.fixedSize = {};
    style.verticalPadding = 0;
    return style;
}

QString CustomTheme::styleSheetOf(const ButtonStyle& style) {
    return buttonStyleSheetOf(style, true);
}

QFont CustomTheme::fontOf(const ButtonStyle& style) {
    // Starts from the application's font to keep its family, so installMainTheme() has to run
    // before buttons are styled.
    QFont font = QApplication::font();
    font.setPixelSize(style.fontPixelSize);
    font.setWeight(static_cast<QFont::Weight>(style.fontWeight));
    return font;
}

void CustomTheme::apply(QAbstractButton& button, const ButtonStyle& style) {
    // A font size in the sheet would win over setFont(), so the sheet is built without one.
    button.setStyleSheet(buttonStyleSheetOf(style, false));
    button.setFont(fontOf(style));
    button.setMinimumSize(100, 60);
    if (style.fixedSize.isValid())
        button.resize(style.fixedSize);
    FocusRing::attach(button);
}

void CustomTheme::installMainTheme(QApplication& application) {
    QFont font(QStringLiteral("Roboto"));
    font.setStyleHint(QFont::SansSerif);
    application.setFont(font);

    // Starting from the current palette keeps the roles not set here.
    QPalette palette = application.palette();
    palette.setColor(QPalette::Window, white);
    palette.setColor(QPalette::Base, white);
    palette.setColor(QPalette::WindowText, textDark);
    palette.setColor(QPalette::Text, textDark);
    palette.setColor(QPalette::ButtonText, textDark);
    palette.setColor(QPalette::Highlight, teal);
    palette.setColor(QPalette::HighlightedText, white);
    application.setPalette(palette);

    application.setStyleSheet(
        QStringLiteral(
            "QLineEdit { border: 1px solid %1; border-radius: 10px; padding: 8px; background: white; }"
            "QLineEdit:focus { border: 2px solid %2; }")
            .arg(cssColor(border), cssColor(teal)));
}

} // namespace quorvel
