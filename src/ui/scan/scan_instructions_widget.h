#pragma once

#include <QHash>
#include <QWidget>

class QLabel;

namespace quorvel {

// What the ticket area shows before the first scan: a picture of how to scan and one line of text.
class ScanInstructionsWidget : public QWidget {
    Q_OBJECT
public:
    explicit ScanInstructionsWidget(QWidget* parent = nullptr);

    // The ticket area's stack asks every page for its height at each layout, hidden ones included: the rich
    // text is measured once per width and text.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QLabel* _picture;
    QLabel* _text;
    bool _mobile = false;
    // Height by width: a layout pass asks for a few widths in turn.
    mutable QHash<int, int> _measured;
};

} // namespace quorvel
