#include "ui/shell/route_placeholder_screen.h"

#include "ui/common/plain_label.h"
#include "ui/l10n/s.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

RoutePlaceholderScreen::RoutePlaceholderScreen(QString routeName, QWidget* parent)
    : QWidget(parent), _routeName(std::move(routeName)) {
    setObjectName(QStringLiteral("routePlaceholderScreen"));
    setProperty("routeName", _routeName);
    auto* layout = new QVBoxLayout(this);
    auto* message = new PlainLabel(this);
    message->setObjectName(QStringLiteral("routePlaceholderMessage"));
    message->setAlignment(Qt::AlignCenter);
    // One line: the message is short, and a wrapped label would take the narrow width of its hint.
    message->setStyleSheet(QStringLiteral("font-size: 18px;"));
    QPalette text = message->palette();
    text.setColor(QPalette::WindowText, CustomTheme::textDark);
    message->setPalette(text);
    // The message is set once the widget sits in its window, where the window's locale is known.
    message->setText(S::of(this).routePlaceholderComesLater(_routeName));
    layout->addWidget(message);
}

} // namespace quorvel
