#include "ui/common/app_version_widget.h"
#include "ui/common/plain_label.h"

#include <QPainter>

#include <algorithm>

namespace quorvel {

namespace {

constexpr int kVersionInset = 5;
constexpr qreal kVersionOutlineRadius = 15;

QString& versionTextStorage() {
    static QString text;
    return text;
}

} // namespace

QString appVersionText() {
    return versionTextStorage();
}

void setAppVersionText(const QString& text) {
    versionTextStorage() = text;
}

AppVersionWidget::AppVersionWidget(QWidget* parent) : PlainLabel(appVersionText(), parent) {
    setObjectName(QStringLiteral("appVersion"));
    setAlignment(Qt::AlignCenter);
    QFont versionFont = font();
    versionFont.setPixelSize(14);
    setFont(versionFont);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    // The outline is one pixel wide and drawn inside the widget; the text keeps clear of it.
    setContentsMargins(kVersionInset + 1, 1, kVersionInset + 1, 1);
}

void AppVersionWidget::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A radius above half the height would draw a broken outline: the ends become half circles instead.
        const qreal radius = std::min(kVersionOutlineRadius, outline.height() / 2);
        painter.drawRoundedRect(outline, radius, radius);
    }
    QLabel::paintEvent(event);
}

} // namespace quorvel
