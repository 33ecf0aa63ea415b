#pragma once

#include <QPushButton>

#include <functional>

namespace quorvel {

// A bordered button of the search's filter row that opens its picker as soon as the pointer goes down.
class TicketSearchFilterWidget : public QPushButton {
    Q_OBJECT
public:
    // The option button: "Search option" with a sort icon.
    static TicketSearchFilterWidget* searchOption(std::function<void()> onTap, QWidget* parent = nullptr);
    // The status button: the current filter's label with a down arrow.
    static TicketSearchFilterWidget* ticketState(const QString& label, std::function<void()> onTap,
                                                 QWidget* parent = nullptr);

private:
    TicketSearchFilterWidget(const QString& text, const QString& icon, std::function<void()> onTap,
                             QWidget* parent);
};

} // namespace quorvel
