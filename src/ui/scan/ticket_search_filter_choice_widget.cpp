/*
 * Fills the shared choice list with the search options and translates between the enum and row
 * indexes by plain casts in both directions.
 */
#include "ui/scan/ticket_search_filter_choice_widget.h"

#include "ui/l10n/s.h"

namespace quorvel {

namespace {

// The order must follow the enum's values: a tap on the third label, the barcode one, reports
// static_cast<TicketSearchOptions>(2).
QStringList searchOptionLabels() {
    const S s;
    return {s.ticketSearchFilterAll(), s.ticketSearchFilterName(), s.ticketSearchFilterBarcode(),
            s.ticketSearchFilterMail(), s.ticketSearchFilterSubNumber()};
}

} // namespace

TicketSearchFilterChoiceWidget::TicketSearchFilterChoiceWidget(
    TicketSearchOptions ticketSearchOption, std::function<void(TicketSearchOptions)> onChanged,
    QWidget* parent)
    : TicketSearchChoiceList(
          S().searchOption(), searchOptionLabels(), static_cast<int>(ticketSearchOption),
          [onChanged = std::move(onChanged)](int index) {
              // An empty callback is allowed; the list still records the choice.
              if (onChanged) {
                  onChanged(static_cast<TicketSearchOptions>(index));
              }
          },
          QStringLiteral("searchOptionRow"), parent) {
    setObjectName(QStringLiteral("ticketSearchFilterChoice"));
}

} // namespace quorvel
