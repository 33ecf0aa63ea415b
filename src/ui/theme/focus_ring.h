#pragma once

#include <QWidget>

namespace quorvel {

// The keyboard focus mark of the controls that draw themselves or whose style leaves none: a teal ring
// with a white line inside it, drawn over the control while it holds the focus. The white line keeps the
// mark visible on a teal control, the teal ring on a white one. A focus given by the mouse draws no ring,
// so a tap looks as it always did.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    // Gives the control its ring; a second call keeps the first ring.
    static FocusRing* attach(QWidget& control);
    // The ring of the control, or none.
    static FocusRing* of(const QWidget& control);
    // Whether the control shows its ring now: the keyboard brought the focus there.
    static bool isShownOn(const QWidget& control);

    static constexpr int kWidth = 3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FocusRing(QWidget& control);
    void showOver();

    QWidget& _control;
};

} // namespace quorvel
