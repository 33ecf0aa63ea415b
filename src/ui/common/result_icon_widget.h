#pragma once

#include "core/application/scan/scan_result_rules.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace quorvel {

// One result glyph (check mark, crossed circle, restore arrow, ...) drawn in one colour.
class ResultIconWidget : public QWidget {
    Q_OBJECT
public:
    explicit ResultIconWidget(int size, QWidget* parent = nullptr);

    void setIcon(ResultIcon icon, const QColor& color);
    ResultIcon icon() const { return _icon; }

    static void paint(QPainter& painter, const QRectF& box, ResultIcon icon, const QColor& color);
    static QPixmap pixmap(ResultIcon icon, int size, const QColor& color, qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ResultIcon _icon = ResultIcon::none;
    QColor _color;
};

} // namespace quorvel
