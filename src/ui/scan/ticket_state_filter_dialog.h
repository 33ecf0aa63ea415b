#pragma once

#include <QPointer>
#include <QWidget>

namespace quorvel {

// The status picker of the scan screen's search: a white box centred over the window, at least 300 px and at
// most 80 % of the window in each direction.
class TicketStateFilterDialog : public QWidget {
    Q_OBJECT
public:
    TicketStateFilterDialog(QWidget* picker, QWidget* window);

    QSize sizeHint() const override;
    // The overlay centres what this says: a smaller hint than the widget's real size would put it off centre.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> _window;
};

} // namespace quorvel
