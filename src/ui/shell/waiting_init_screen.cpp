/*
 * Lays out a still waiting page: a logo centred in the free height, with a message and a progress
 * ring below it. Everything is set in the constructor, so the language and the pixel ratio are
 * those known at that moment. The child widgets belong to the page and go with it.
 */
#include "ui/shell/waiting_init_screen.h"

#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/s.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

WaitingInitScreen::WaitingInitScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("waitingInitScreen"));
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // white set below would not show.
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, CustomTheme::white);
    setPalette(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 10);
    layout->setSpacing(0);
    // This stretch and the one after the logo share the spare height equally: with 600 px left
    // over, 300 go above the logo and 300 below, which keeps the message and ring at the bottom.
    layout->addStretch(1);

    auto* logo = new PlainLabel(this);
    logo->setObjectName(QStringLiteral("waitingInitLogo"));
    // Rendered for the screen's pixel ratio, so the logo stays sharp on a dense display.
    logo->setPixmap(svg_icon::pixmap(QStringLiteral("assets/logos/logo_quorvel.svg"), 60, CustomTheme::teal,
                                     devicePixelRatioF()));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    layout->addStretch(1);

    auto* message = new PlainLabel(S::of(this).initPleaseWait(), this);
    message->setObjectName(QStringLiteral("waitingInitMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    QFont font = message->font();
    font.setPixelSize(16);
    message->setFont(font);
    QPalette text = message->palette();
    text.setColor(QPalette::WindowText, CustomTheme::textDark);
    message->setPalette(text);
    layout->addWidget(message);
    layout->addSpacing(10);

    auto* progress = new CircularProgressIndicator(CustomTheme::teal, CustomTheme::white, 4, this);
    layout->addWidget(progress, 0, Qt::AlignHCenter);
}

} // namespace quorvel
