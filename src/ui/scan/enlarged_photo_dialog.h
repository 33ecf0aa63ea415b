#pragma once

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace quorvel {

class ImageLoaderInterface;

// The subscriber's photo over the whole window: fitted inside it, zoomed with the wheel and moved by
// dragging; a tap (a press and release without a drag) closes it. Without a photo it says so.
class EnlargedPhotoDialog : public QWidget {
    Q_OBJECT
public:
    // `image`: the photo already loaded; without it the dialog loads `address` itself through `photoLoader`.
    EnlargedPhotoDialog(std::shared_ptr<ImageLoaderInterface> photoLoader, const QString& address,
                        std::optional<QImage> image, QWidget* parent = nullptr);

    // Opens the dialog over the window of `from`.
    static EnlargedPhotoDialog* showEnlargedImage(QWidget* from,
                                                  std::shared_ptr<ImageLoaderInterface> photoLoader,
                                                  const QString& address,
                                                  std::optional<QImage> image = std::nullopt);

    bool hasImage() const { return _image.has_value(); }
    bool isLoading() const { return _loading; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void showOutcome();
    void close();
    QRectF fittedRect() const;

    std::optional<QImage> _image;
    bool _loading = false;
    QLabel* _error;
    qreal _zoom = 1.0;
    QPointF _offset;
    QPointF _pressAt;
    QPointF _offsetAtPress;
    bool _dragged = false;
};

} // namespace quorvel
