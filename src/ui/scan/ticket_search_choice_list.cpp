/*
 * Builds a titled column of radio rows and reports the chosen one by its index. That index is also
 * the row's id in the button group and the suffix of its object name, so the order of the labels
 * is the meaning of every reported number.
 */
#include "ui/scan/ticket_search_choice_list.h"

#include "ui/common/choice_arrows.h"
#include "ui/common/plain_label.h"
#include "ui/scan/ticket_search_choice_row.h"

#include <QButtonGroup>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

TicketSearchChoiceList::TicketSearchChoiceList(const QString& title, const QStringList& labels, int current,
                                               std::function<void(int)> onChanged,
                                               const QString& rowNamePrefix, QWidget* parent)
    : QWidget(parent), _current(current) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    auto* heading = new PlainLabel(title, this);
    heading->setObjectName(QStringLiteral("ticketSearchChoiceTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #222222;"));
    column->addWidget(heading);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < labels.size(); ++i) {
        auto* row = new TicketSearchChoiceRow(labels[i], this);
        row->setObjectName(rowNamePrefix + QString::number(i));
        // Set before the group's signal is connected; a `current` outside the labels leaves all
        // rows unchecked.
        row->setChecked(i == current);
        row->setMinimumHeight(40);
        row->setStyleSheet(QStringLiteral("font-size: 15px; color: #333333;"));
        group->addButton(row, i);
        column->addWidget(row);
    }
    // idClicked comes from clicks, not from setChecked, and a click on the row already chosen
    // reports again. The new index is stored first, so a callback that reads current() gets it.
    connect(group, &QButtonGroup::idClicked, this, [this, onChanged = std::move(onChanged)](int id) {
        _current = id;
        if (onChanged) {
            onChanged(id);
        }
    });
    ChoiceArrows::apply(*group);
}

} // namespace quorvel
