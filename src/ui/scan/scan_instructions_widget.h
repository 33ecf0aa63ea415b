#pragma once

#include <QWidget>

class QLabel;

namespace quorvel {

// What the ticket area shows before the first scan: a picture of how to scan and one line of text.
class ScanInstructionsWidget : public QWidget {
    Q_OBJECT
public:
    explicit ScanInstructionsWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    QLabel* _picture;
    QLabel* _text;
    bool _mobile = false;
};

} // namespace quorvel
