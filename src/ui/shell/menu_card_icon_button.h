#pragma once

#include <QToolButton>

#include <functional>

namespace quorvel {

// The square teal button that ends a menu card, with a white icon. `iconAsset()` tells which icon it shows.
class MenuCardIconButton : public QToolButton {
    Q_OBJECT
public:
    MenuCardIconButton(const QString& iconAsset, std::function<void()> action, QWidget* parent = nullptr);

    QString iconAsset() const { return _iconAsset; }
    void setIconAsset(const QString& iconAsset);

private:
    QString _iconAsset;
};

} // namespace quorvel
