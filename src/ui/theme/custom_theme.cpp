#include "ui/theme/custom_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPalette>

namespace quorvel {

namespace {

QString cssColor(const QColor& color) {
    return color.name(QColor::HexArgb);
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
    style.fixedSize = {};
    style.verticalPadding = 0;
    return style;
}

QString CustomTheme::styleSheetOf(const ButtonStyle& style) {
    // A hairline border; pressed and hovered states only darken the fill, as a ripple would.
    return QStringLiteral("QAbstractButton { color: %1; background-color: %2; border: 1px solid %3;"
                          " border-radius: 10px; font-size: %4px; font-weight: %5; padding: %6px %7px; }"
                          "QAbstractButton:hover { background-color: %8; }"
                          "QAbstractButton:pressed { background-color: %9; }")
        .arg(cssColor(style.text), cssColor(style.fill), cssColor(style.border))
        .arg(style.fontPixelSize)
        .arg(style.fontWeight)
        .arg(style.verticalPadding)
        .arg(style.horizontalPadding)
        .arg(cssColor(style.fill.darker(106)), cssColor(style.fill.darker(115)));
}

void CustomTheme::apply(QAbstractButton& button, const ButtonStyle& style) {
    button.setStyleSheet(styleSheetOf(style));
    button.setMinimumSize(100, 60);
    if (style.fixedSize.isValid())
        button.resize(style.fixedSize);
}

void CustomTheme::installMainTheme(QApplication& application) {
    QFont font(QStringLiteral("Roboto"));
    font.setStyleHint(QFont::SansSerif);
    application.setFont(font);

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
