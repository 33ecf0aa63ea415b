#pragma once

#include <QFrame>
#include <QString>

namespace quorvel {

class Navigator;

// One setup entry of the menu: a white card with its icon and label. A tap opens its route in place of the
// menu; an entry with `needsPassword` asks for its password first (the advanced one for the advanced
// settings, the classic one otherwise), at every tap.
class MenuNavigationWidget : public QFrame {
    Q_OBJECT
public:
    MenuNavigationWidget(const QString& iconAsset, const QString& label, const QString& route,
                         bool needsPassword, QWidget* parent = nullptr);

    const QString& route() const { return _route; }
    bool needsPassword() const { return _needsPassword; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _onTap();
    void _showCheckPasswordDialog();
    void _onValidPassword();
    static void openRoute(Navigator* navigator, const QString& route);

    QString _route;
    bool _needsPassword;
};

} // namespace quorvel
