/*
 * Turns the two route arguments into optional days and wraps the content built from them in the
 * app's frame; an absent or unreadable argument becomes nullopt instead of an error.
 */
#include "ui/setup/download_tickets_screen.h"

#include <QDateTime>

namespace quorvel {

namespace {

std::optional<QDate> dayOfArgument(const QVariantMap& arguments, const QString& key) {
    const QVariant value = arguments.value(key);
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    const QDateTime moment = value.toDateTime();
    if (!moment.isValid()) {
        return std::nullopt;
    }
    // The day is read in local time: 23:30 UTC on 1 May gives 2 May on a device at UTC+2.
    return moment.toLocalTime().date();
}

} // namespace

DownloadTicketsScreen::DownloadTicketsScreen(DownloadTicketsWidget::Services services,
                                             const QVariantMap& arguments, QWidget* parent)
    : DownloadTicketsScreen(new DownloadTicketsWidget(std::move(services),
                                                      dayOfArgument(arguments, QStringLiteral("start")),
                                                      dayOfArgument(arguments, QStringLiteral("end"))),
                            parent) {}

// Lets one pointer serve twice: the base takes the new widget as its content, and _widget keeps it
// with its own type.
DownloadTicketsScreen::DownloadTicketsScreen(DownloadTicketsWidget* widget, QWidget* parent)
    : GlobalScreen(widget, true, true, NavItem::none, parent), _widget(widget) {
    setObjectName(QStringLiteral("downloadTicketsScreen"));
}

} // namespace quorvel
