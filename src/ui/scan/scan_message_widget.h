#pragma once

#include <QWidget>

class QLabel;

namespace quorvel {

// What the ticket area shows in place of a ticket: a message, over a spinner while a lookup is pending.
class ScanMessageWidget : public QWidget {
    Q_OBJECT
public:
    explicit ScanMessageWidget(QWidget* parent = nullptr);

    // `pending`: the spinner turns under the message.
    void setMessage(const QString& message, bool pending = true);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _message;
    QWidget* _spinner;
};

} // namespace quorvel
