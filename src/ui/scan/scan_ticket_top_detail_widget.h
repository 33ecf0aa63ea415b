#pragma once

#include "ui/scan/ticket_top_details_rules.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace quorvel {

class ImageLoaderInterface;
class SubscriptionPhotoWidget;

// One line of the top details: an icon in a white box, one or two texts, and the subscriber's photo when the
// line names one.
class ScanTicketTopDetailWidget : public QWidget {
    Q_OBJECT
public:
    ScanTicketTopDetailWidget(std::shared_ptr<ImageLoaderInterface> photoLoader, const TopDetailLine& line,
                              const QColor& color, std::function<void()> onImageTap,
                              QWidget* parent = nullptr);

    SubscriptionPhotoWidget* photo() const { return _photo; }

    // Whether this line can show `line` in `color` by changing its texts and icon only: same kind of
    // texts, same photo.
    bool canShow(const TopDetailLine& line, const QColor& color) const;
    // Shows `line` in place; only when canShow.
    void showLine(const TopDetailLine& line, const QColor& color);

    // The drawing of an asset named by the line: our own SVG drawings stand for the named icon files.
    static QString drawingOf(const QString& iconAsset);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _buildLeftIcon(const TopDetailLine& line, const QColor& color);
    void _setIcon(const TopDetailLine& line, const QColor& color);
    QWidget* _buildTextContent(const TopDetailLine& line);
    void _setText(QWidget* holder, const QString& text);
    void _elide(QLabel* label, const QString& text);

    struct ElidedText {
        QLabel* label = nullptr;
        QString text;
    };
    std::vector<ElidedText> _elided;
    SubscriptionPhotoWidget* _photo = nullptr;
    TopDetailLine _line;
    QColor _color;
    QLabel* _icon = nullptr;
    // The title's and the subtitle's widgets (a label or a markup text), in the order of the line's texts.
    std::vector<QWidget*> _texts;
};

} // namespace quorvel
