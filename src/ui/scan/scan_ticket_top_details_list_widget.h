#pragma once

#include "core/application/scan/ticket_top_details.h"
#include "ui/scan/ticket_top_details_rules.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class ImageLoaderInterface;
class ScanTicketTopDetailWidget;

// What the agent must see at a glance under the status header: proof, show, prices and places, survey
// answers, validity dates and the subscriber, as the scan's display decided them. A tap anywhere on it opens
// the ticket details.
class ScanTicketTopDetailsListWidget : public QWidget {
    Q_OBJECT
public:
    struct Config {
        std::vector<TopDetail> details;
        QColor color;
    };

    // `photoLoader`: none, the subscriber's photos are never fetched.
    ScanTicketTopDetailsListWidget(std::shared_ptr<ImageLoaderInterface> photoLoader,
                                   std::function<void()> onTap, QWidget* parent = nullptr);

    void setConfig(const Config& config);
    const std::vector<TopDetailLine>& lines() const { return _lines; }
    // The lines do not fit: the bottom border is drawn.
    bool overflows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _showLines(std::vector<TopDetailLine> lines, const QColor& color, bool mobile);

    std::shared_ptr<ImageLoaderInterface> _photoLoader;
    std::function<void()> _onTap;
    std::vector<TopDetailLine> _lines;
    QColor _color;
    bool _mobile = false;
    QScrollArea* _scroll;
    QWidget* _content;
    QVBoxLayout* _column;
    // The widget of each line, and the same as a line's widget, none for a divider.
    std::vector<QWidget*> _widgets;
    std::vector<QPointer<ScanTicketTopDetailWidget>> _shownLines;
};

} // namespace quorvel
