/*
 * Stores the mark as a dynamic property on the widget, so no subclass is needed.
 */
#include "ui/scan/ticket_search_field_mark.h"

#include <QVariant>
#include <QWidget>

namespace quorvel {

namespace {

constexpr const char* kTicketSearchField = "quorvelTicketSearchField";

} // namespace

void markAsTicketSearchField(QWidget& field) {
    field.setProperty(kTicketSearchField, true);
}

// An unmarked widget returns an invalid variant, which reads as false.
bool isTicketSearchField(const QWidget& widget) {
    return widget.property(kTicketSearchField).toBool();
}

} // namespace quorvel
