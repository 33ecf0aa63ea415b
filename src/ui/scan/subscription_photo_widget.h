#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace quorvel {

class CircularProgressIndicator;
class ImageLoaderInterface;

// A subscriber's photo in a line of the top details: a 200 px circle, a spinner while it loads, a person
// glyph when it cannot be had, and the "Enlarge photo" label under it. A tap on either raises the action.
class SubscriptionPhotoWidget : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, shown, failed };

    SubscriptionPhotoWidget(std::shared_ptr<ImageLoaderInterface> photoLoader, const QString& address,
                            const QColor& color, std::function<void()> onTap, QWidget* parent = nullptr);

    State state() const { return _state; }
    const std::optional<QImage>& image() const { return _image; }

signals:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void load();

    std::shared_ptr<ImageLoaderInterface> _photoLoader;
    QString _address;
    QColor _color;
    std::function<void()> _onTap;
    State _state = State::loading;
    std::optional<QImage> _image;
    CircularProgressIndicator* _spinner;
    QLabel* _enlarge;
};

} // namespace quorvel
