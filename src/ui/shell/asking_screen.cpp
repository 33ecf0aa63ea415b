#include "ui/shell/asking_screen.h"

#include "ui/shell/navigator.h"

#include <QStackedWidget>
#include <QVariant>

namespace quorvel {

namespace {
// The dynamic property that holds the screen of a dialog or a sheet (a QPointer: null once it is deleted).
constexpr char kTiedScreen[] = "quorvelAskingScreen";
} // namespace

AskingScreen AskingScreen::of(const Navigator& navigator, const QWidget* from) {
    for (const QWidget* at = from; at; at = at->parentWidget()) {
        if (const QVariant tied = at->property(kTiedScreen); tied.isValid())
            return {navigator, true, qvariant_cast<QPointer<QWidget>>(tied)};
        // A screen the stack let go of keeps the stack as its parent until it is deleted.
        if (at->parentWidget() == navigator.stack())
            return {navigator, true, const_cast<QWidget*>(at)};
    }
    return {navigator, false, nullptr};
}

AskingScreen::Standing AskingScreen::standing() const {
    if (!_tied)
        return Standing::none;
    if (!_screen)
        return Standing::left;
    if (_screen == _navigator->currentScreen())
        return Standing::current;
    return _navigator->stack()->indexOf(_screen) >= 0 ? Standing::covered : Standing::left;
}

bool AskingScreen::mayOpenDialog() const {
    const Standing now = standing();
    return now == Standing::none || now == Standing::current;
}

const char* AskingScreen::why() const {
    switch (standing()) {
    case Standing::none:
        return "asked for by no screen";
    case Standing::current:
        return "its screen is the current one";
    case Standing::covered:
        return "its screen is covered by another one";
    case Standing::left:
        return "its screen was left";
    }
    return "";
}

void AskingScreen::tie(QWidget* dialogOrSheet) const {
    if (_tied)
        dialogOrSheet->setProperty(kTiedScreen, QVariant::fromValue(_screen));
}

} // namespace quorvel
