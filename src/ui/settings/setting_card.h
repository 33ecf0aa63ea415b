#pragma once

#include <QFrame>

namespace quorvel {

// The card every setting row stands on: white, a thin light grey border, corners of radius 10. A tappable
// card reports a click or Enter/Space as tapped().
class SettingCard : public QFrame {
    Q_OBJECT
public:
    explicit SettingCard(bool tappable, QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool _tappable;
};

} // namespace quorvel
