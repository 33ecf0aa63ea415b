/*
 * Shows one photo that arrives asynchronously, above a label placed by fixed coordinates. The
 * constructor builds the spinner and label, then starts the load as its last step. When the load
 * ends, its result is stored, the spinner is hidden and a repaint is requested; painting then
 * depends on the state and image alone. A left press anywhere in the widget runs the tap action,
 * whatever the state.
 */
#include "ui/scan/subscription_photo_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/s.h"
#include "ui/scan/photo_source.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace quorvel {

namespace {
constexpr int kPhotoSide = 200;
constexpr int kLabelHeight = 26;
constexpr int kLabelGap = 6;
} // namespace

SubscriptionPhotoWidget::SubscriptionPhotoWidget(std::shared_ptr<ImageLoaderInterface> photoLoader,
                                                 const QString& address, const QColor& color,
                                                 std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _photoLoader(std::move(photoLoader)), _address(address), _color(color),
      _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("subscriptionPhoto"));
    // The widget is 200 by 232: the photo square, a gap of 6 and the label's 26.
    setFixedSize(kPhotoSide, kPhotoSide + kLabelGap + kLabelHeight);
    setCursor(Qt::PointingHandCursor);
    _spinner = new CircularProgressIndicator(Qt::white, QColor(255, 255, 255, 60), 2, this);
    _spinner->setFixedSize(20, 20);
    _spinner->move((kPhotoSide - 20) / 2, (kPhotoSide - 20) / 2);

    _enlarge = new PlainLabel(this);
    _enlarge->setObjectName(QStringLiteral("subscriptionPhotoEnlarge"));
    const qreal size = ResponsiveLayout::getResponsiveFontSize(parent ? parent : this, 10);
    const QString icon = QStringLiteral("assets/icones/photo_enlarge.svg");
    _enlarge->setText(S::of(this).enlargePhoto());
    _enlarge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 12px; "
                                           "padding: 3px 10px; font-size: %2px; font-weight: 500; }")
                                .arg(CustomTheme::textDark.name())
                                .arg(int(size)));
    auto* glyph = new PlainLabel(_enlarge);
    glyph->setPixmap(svg_icon::pixmap(icon, 12, Qt::white, devicePixelRatioF()));
    // The label must be measured with its text and style already set, because the glyph's place
    // comes from the widened result. A measured width of 90 becomes 108, and the 12 px glyph sits
    // at x = 90, leaving 6 px on its right.
    _enlarge->adjustSize();
    _enlarge->setFixedSize(_enlarge->width() + 18, kLabelHeight);
    glyph->move(_enlarge->width() - 18, (kLabelHeight - 12) / 2);
    _enlarge->move((kPhotoSide - _enlarge->width()) / 2, kPhotoSide + kLabelGap);
    load();
}

void SubscriptionPhotoWidget::load() {
    QPointer<SubscriptionPhotoWidget> self(this);
    // The coroutine takes what it needs as parameters, which its frame keeps. Captures would live
    // in the lambda object, which is gone once this method returns, while the load may still be
    // waiting.
    auto fetch = [](QPointer<SubscriptionPhotoWidget> widget, std::shared_ptr<ImageLoaderInterface> loader,
                    QString address) -> QCoro::Task<> {
        auto loading = photo_source::load(std::move(loader), address, widget.data());
        auto image = co_await loading;
        // The widget can be destroyed during the wait; the QPointer is then null and the result is
        // dropped.
        if (!widget) {
            co_return;
        }
        widget->_image = std::move(image);
        // The state is set before the signal, so a listener that reads it or the image gets the
        // final result.
        widget->_state = widget->_image ? State::shown : State::failed;
        widget->_spinner->hide();
        widget->update();
        emit widget->stateChanged();
    };
    auto running = fetch(self, _photoLoader, _address);
}

void SubscriptionPhotoWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, kPhotoSide, kPhotoSide);
    if (_state == State::shown && _image) {
        QPainterPath circle;
        circle.addEllipse(box);
        painter.setClipPath(circle);
        // Cover the circle: the shorter side fills it, the rest is cut.
        const QSizeF scaled = QSizeF(_image->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        // A 400 by 300 image scales to about 267 by 200 and starts at x = -33, so the clip cuts
        // both sides evenly.
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.drawImage(target, *_image);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 26));
    painter.drawRoundedRect(box, 10, 10);
    if (_state == State::failed) {
        const QPixmap person = svg_icon::pixmap(QStringLiteral("assets/icones/photo_person.svg"), 25, _color,
                                                devicePixelRatioF());
        // The pixmap's size is in device pixels, while painting uses logical ones: at a ratio of
        // 2, 50 pixels count as 25. Without the division the glyph would sit off centre.
        const QSizeF size = QSizeF(person.size()) / person.devicePixelRatio();
        painter.drawPixmap(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2),
                           person);
    }
}

void SubscriptionPhotoWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && _onTap) {
        _onTap();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace quorvel
