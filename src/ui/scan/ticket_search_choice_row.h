#pragma once

#include <QRadioButton>

namespace quorvel {

// A radio row of a search picker: a tap anywhere on the row chooses, not only on its dot or its text.
class TicketSearchChoiceRow : public QRadioButton {
    Q_OBJECT
public:
    TicketSearchChoiceRow(const QString& label, QWidget* parent = nullptr);

protected:
    bool hitButton(const QPoint& pos) const override;
};

} // namespace quorvel
