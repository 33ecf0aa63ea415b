#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace quorvel {

// One labelled download bar: filled to current / total (empty while the total is 0), and beside it, in a box
// 200 wide, "current label / total" ("120 tickets / 800").
// objectNames: progressDownloadBar, progressDownloadText.
class ProgressDownloadWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 8;
    static constexpr int kTextWidth = 200;

    ProgressDownloadWidget(int current, int total, QString label, QColor colour, QWidget* parent = nullptr);

    void setProgress(int current, int total);
    // The label follows the count (singular for 0 and 1), so the owner may give it with the count.
    void setProgress(int current, int total, const QString& label);

    int current() const { return _current; }
    int total() const { return _total; }
    QString label() const { return _label; }
    QString text() const;
    // The filled share of the bar, 0 to 1.
    qreal fraction() const;

private:
    void refresh();

    int _current;
    int _total;
    QString _label;
    QColor _colour;
    QWidget* _bar;
    QLabel* _text;
};

} // namespace quorvel
