#pragma once

#include "ui/scan/ticket_top_details_rules.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;

namespace quorvel {

class SubscriptionPhotoWidget;

// One line of the top details: an icon in a white box, one or two texts, and the subscriber's photo when the
// line names one.
class ScanTicketTopDetailWidget : public QWidget {
    Q_OBJECT
public:
    ScanTicketTopDetailWidget(const TopDetailLine& line, const QColor& color,
                              std::function<void()> onImageTap, QWidget* parent = nullptr);

    SubscriptionPhotoWidget* photo() const { return _photo; }

    // The drawing of an asset named by the line: our own SVG drawings stand for the named icon files.
    static QString drawingOf(const QString& iconAsset);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _buildLeftIcon(const TopDetailLine& line, const QColor& color);
    QWidget* _buildTextContent(const TopDetailLine& line);

    struct ElidedText {
        QLabel* label = nullptr;
        QString text;
    };
    std::vector<ElidedText> _elided;
    SubscriptionPhotoWidget* _photo = nullptr;
};

} // namespace quorvel
