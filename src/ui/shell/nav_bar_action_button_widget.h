#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// One item of a navigation bar: an icon in a rounded box. The bar gives it its colours and may change them
// as the online state moves; a tap runs the action.
class NavBarActionButtonWidget : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kIconHeight = 24;
    static constexpr int kInnerMargin = 8;
    static constexpr int kRadius = 10;

    NavBarActionButtonWidget(QString iconAsset, std::function<void()> onTap, QColor backgroundColor,
                             QColor iconColor, std::optional<QColor> borderColor = std::nullopt,
                             QWidget* parent = nullptr);

    void setColors(QColor backgroundColor, QColor iconColor, std::optional<QColor> borderColor);
    void setIconAsset(const QString& iconAsset);
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

    QString iconAsset() const { return _iconAsset; }
    QColor backgroundColor() const { return _background; }
    QColor iconColor() const { return _iconColor; }
    // The border drawn: the given one; else red with a red icon; else light grey on a transparent box;
    // else the background's colour.
    QColor borderColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void renderIcon();

    QString _iconAsset;
    std::function<void()> _onTap;
    QColor _background;
    QColor _iconColor;
    std::optional<QColor> _border;
    QPixmap _icon;
};

} // namespace quorvel
