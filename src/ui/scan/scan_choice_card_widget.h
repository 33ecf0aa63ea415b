#pragma once

#include <QPushButton>
#include <QRgb>

#include <functional>

class QLabel;

namespace quorvel {

// A raised card of a title and an optional subtitle, to be tapped in a choice dialog; a confirmation shows
// the card chosen with a tap that does nothing.
class ScanChoiceCardWidget : public QPushButton {
    Q_OBJECT
public:
    struct Look {
        QString title;
        QString subtitle; // no subtitle row when empty
        QRgb background = 0xFFFFFFFF;
        QRgb subtitleColor = 0xFF333333;
    };

    ScanChoiceCardWidget(const Look& look, std::function<void()> onTap, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QColor background() const { return _background; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _background;
    QLabel* _title;
    QLabel* _subtitle;
};

} // namespace quorvel
