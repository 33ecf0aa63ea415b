#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

class QAbstractButton;
class QApplication;

namespace quorvel {

// The application's look: the colours that carry a meaning on every screen, the application-wide style and
// the six styles of the shared action buttons.
class CustomTheme {
public:
    // Colours with a meaning throughout the screens.
    static inline const QColor teal{0x0F, 0x99, 0x9A};       // primary and active
    static inline const QColor red{0xD9, 0x31, 0x31};        // errors and alerts
    static inline const QColor textDark{0x33, 0x33, 0x33};   // text, cancel actions
    static inline const QColor background{0xF0, 0xF0, 0xF0}; // screens
    static inline const QColor border{0xD8, 0xD8, 0xD8};     // borders
    static inline const QColor paleTeal{0xB2, 0xE0, 0xE1};   // a main action not available
    static inline const QColor orange{0xFF, 0x98, 0x00};     // offline, stamps waiting
    static inline const QColor amber{0xFE, 0xB1, 0x30};      // icon of the current item while offline
    static inline const QColor white{0xFF, 0xFF, 0xFF};
    static inline const QColor hintGrey{0x9E, 0x9E, 0x9E};   // field labels, home icon
    static inline const QColor topBarDark{0x3C, 0x3C, 0x3C}; // desktop top bar

    // An outlined-button style: colours by role, text size and weight, and the fixed size (empty: none).
    struct ButtonStyle {
        QColor text;
        QColor fill;
        QColor border;
        int fontPixelSize = 25;
        int fontWeight = 700;
        QSize fixedSize{115, 60};
        int horizontalPadding = 10;
        int verticalPadding = 5;
    };

    static ButtonStyle outlinedButton();
    static ButtonStyle outlinedButtonInactive();
    static ButtonStyle outlinedButtonCancel();
    static ButtonStyle outlinedButtonSecondary();
    static ButtonStyle outlinedButtonAlert();
    static ButtonStyle outlinedButtonMenu();

    // Gives the button the style's colours, font, padding, corner radius 10 and minimum size 100 x 60.
    // The fixed size is the button's preferred size; a caller's box of its own size stretches it.
    // The button shows the focus ring while it holds the keyboard focus.
    // The font is the button's own (not in its style sheet), so that a button may shrink it to fit its label.
    static void apply(QAbstractButton& button, const ButtonStyle& style);
    // The whole style as a style sheet, font included.
    static QString styleSheetOf(const ButtonStyle& style);
    static QFont fontOf(const ButtonStyle& style);

    // Installs the application-wide font, palette and style sheet.
    static void installMainTheme(QApplication& application);
};

} // namespace quorvel
