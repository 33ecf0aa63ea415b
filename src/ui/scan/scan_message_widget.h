#pragma once

#include <QWidget>

class QLabel;

namespace quorvel {

// What the ticket area shows while a lookup is pending: a message over a spinner.
class ScanMessageWidget : public QWidget {
    Q_OBJECT
public:
    explicit ScanMessageWidget(QWidget* parent = nullptr);

    void setMessage(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _message;
};

} // namespace quorvel
