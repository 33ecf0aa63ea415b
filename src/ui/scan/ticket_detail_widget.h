#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quorvel {

// One titled block of the ticket details: a white tile with a thin border, its title in bold and its rows.
class TicketDetailWidget : public QWidget {
    Q_OBJECT
public:
    // `trailing` sits at the right of the title (the mark-down button of the history).
    TicketDetailWidget(const QString& title, const QList<QWidget*>& children, QWidget* trailing = nullptr,
                       QWidget* parent = nullptr);

    QLabel* titleLabel() const { return _title; }
    void setTitle(const QString& title);
    QVBoxLayout* rows() const { return _rows; }

private:
    QLabel* _title;
    QVBoxLayout* _rows;
};

} // namespace quorvel
