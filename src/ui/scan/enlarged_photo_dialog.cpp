/*
 * Shows one photo, or an error text, and lets the mouse move and zoom it. The constructor takes a
 * ready image or starts a coroutine that fetches one, and both ways lead to showOutcome, which
 * sets the error label and repaints. fittedRect works out where the photo is drawn from the
 * widget's size, _zoom and _offset, which the mouse and wheel handlers change. showEnlargedImage
 * sizes the dialog and opens it through the Navigator, which close later asks to remove it.
 */
#include "ui/scan/enlarged_photo_dialog.h"

#include "ui/common/plain_label.h"
#include "ui/l10n/s.h"
#include "ui/scan/photo_source.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quorvel {

EnlargedPhotoDialog::EnlargedPhotoDialog(std::shared_ptr<ImageLoaderInterface> photoLoader,
                                         const QString& address, std::optional<QImage> image, QWidget* parent)
    : QWidget(parent), _image(std::move(image)) {
    setObjectName(QStringLiteral("enlargedPhotoDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    _error = new PlainLabel(this);
    _error->setObjectName(QStringLiteral("enlargedPhotoError"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setTextFormat(Qt::RichText);
    _error->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 18px; margin: 20px; }"));
    _error->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_error, 0, Qt::AlignCenter);
    if (!_image) {
        _loading = true;
        // The lambda captures nothing and takes all it needs as parameters: these live in the
        // coroutine, while the lambda object is gone when this block ends.
        auto fetch = [](QPointer<EnlargedPhotoDialog> dialog, std::shared_ptr<ImageLoaderInterface> loader,
                        QString from) -> QCoro::Task<> {
            auto loading = photo_source::load(std::move(loader), from, dialog.data());
            auto loaded = co_await loading;
            // The dialog may have been destroyed during the load; the result is then dropped.
            if (!dialog) {
                co_return;
            }
            dialog->_image = std::move(loaded);
            dialog->_loading = false;
            dialog->showOutcome();
        };
        auto running = fetch(QPointer<EnlargedPhotoDialog>(this), std::move(photoLoader), address);
    }
    // Shows the ready image or the loading state. If the load finished without waiting, it only
    // repeats the call made by the coroutine.
    showOutcome();
}

EnlargedPhotoDialog* EnlargedPhotoDialog::showEnlargedImage(QWidget* from,
                                                            std::shared_ptr<ImageLoaderInterface> photoLoader,
                                                            const QString& address,
                                                            std::optional<QImage> image) {
    auto* navigator = Navigator::of(from);
    if (!navigator) {
        return nullptr;
    }
    auto* dialog = new EnlargedPhotoDialog(std::move(photoLoader), address, std::move(image));
    const QSize window = navigator->window()->size();
    // Leaves 40 free on each side, but keeps at least 200: a 1000 by 700 window gives 920 by 620,
    // and a width of 250 gives 200 instead of 170.
    dialog->setFixedSize(std::max(200, window.width() - 80), std::max(200, window.height() - 80));
    navigator->openDialog(dialog, true);
    return dialog;
}

// The error needs both a finished load and no image, so during loading neither photo nor error is
// visible.
void EnlargedPhotoDialog::showOutcome() {
    if (_loading || _image) {
        _error->hide();
    } else {
        _error->setText(QStringLiteral("<div style=\"font-size:50px\">&#9888;</div><div>%1</div>")
                            .arg(S::of(this).imageLoadImpossible().toHtmlEscaped()));
        _error->show();
    }
    update();
}

QRectF EnlargedPhotoDialog::fittedRect() const {
    if (!_image) {
        return {};
    }
    // A 400 by 200 photo in an 800 by 600 widget fits as 800 by 400. At zoom 1.5 it becomes 1200
    // by 600, and without an offset its corner lies at -200, 0.
    const QSizeF fitted = QSizeF(_image->size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * _zoom;
    const QPointF centre = QRectF(rect()).center() + _offset;
    return {centre.x() - fitted.width() / 2, centre.y() - fitted.height() / 2, fitted.width(),
            fitted.height()};
}

void EnlargedPhotoDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (_image) {
        const QRectF target = fittedRect();
        QPainterPath rounded;
        rounded.addRoundedRect(target, 10, 10);
        painter.save();
        painter.setClipPath(rounded);
        painter.drawImage(target, *_image);
        painter.restore();
    }
    // The close mark: a white x in a dark disc, 40 from the top and 20 from the right.
    const QRectF disc(width() - 20 - 40, 40, 40, 40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CustomTheme::textDark);
    painter.drawEllipse(disc);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    // An inset of 13 on each side of the 40 wide disc leaves a cross of 14 by 14.
    const QRectF cross = disc.adjusted(13, 13, -13, -13);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

void EnlargedPhotoDialog::mousePressEvent(QMouseEvent* event) {
    _pressAt = event->position();
    // Moves are added to this saved offset, so each one is measured from the press and doesn't
    // pile up on the one before.
    _offsetAtPress = _offset;
    _dragged = false;
    event->accept();
}

void EnlargedPhotoDialog::mouseMoveEvent(QMouseEvent* event) {
    const QPointF moved = event->position() - _pressAt;
    // 3 across and 3 down make 6 and still count as a tap, 4 and 3 start a drag. _dragged then
    // stays set until the next press, so returning to the starting point doesn't close the dialog.
    if (moved.manhattanLength() > 6) {
        _dragged = true;
    }
    if (_dragged && _image) {
        _offset = _offsetAtPress + moved;
        update();
    }
}

void EnlargedPhotoDialog::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!_dragged) {
        close();
    }
}

void EnlargedPhotoDialog::wheelEvent(QWheelEvent* event) {
    if (!_image) {
        return;
    }
    const qreal step = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
    // The zoom stays between 1 and 6: at 5.5 a step up would give 6.325 and is cut to 6. clamp
    // returns exactly 1.0 at the lower bound, so the comparison below holds there and centres the
    // photo again.
    _zoom = std::clamp(_zoom * step, 1.0, 6.0);
    if (_zoom == 1.0) {
        _offset = {};
    }
    update();
    event->accept();
}

// Closing goes through the navigator that opened the dialog; without one, nothing happens.
void EnlargedPhotoDialog::close() {
    if (auto* navigator = Navigator::of(this)) {
        navigator->closeDialog(this);
    }
}

} // namespace quorvel
