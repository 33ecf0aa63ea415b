#pragma once

class QWidget;

namespace quorvel {

// Where a text field stands for the keyboard reader is said where the field is made, never guessed from its
// kind: a field that says nothing is a field of its own, whose keys and runs stay in it.

// `field` searches the tickets over the scan screen (in the list of the wide layout, in the narrow layout's
// dialog): a scanner's run typed there is a scan, as it is in the scan field.
void markAsTicketSearchField(QWidget& field);
bool isTicketSearchField(const QWidget& widget);

} // namespace quorvel
