#pragma once

#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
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

class Clock;
class ImageLoaderInterface;
class SettingsManager;
class ScanTicketTopDetailWidget;

// What the agent must see at a glance under the status header: proof, show, prices and places, survey
// answers, validity dates and the subscriber. A tap anywhere on it opens the ticket details.
class ScanTicketTopDetailsListWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<Clock> clock;
        // None: the subscriber's photos are never fetched.
        std::shared_ptr<ImageLoaderInterface> photoLoader;
    };
    struct Config {
        const Ticket* ticket = nullptr;
        const SurveyOption* surveyOption = nullptr;
        bool proofNeeded = false;
        QColor color;
    };

    ScanTicketTopDetailsListWidget(Services services, std::function<void()> onTap, QWidget* parent = nullptr);

    void setConfig(const Config& config);
    const std::vector<TopDetailLine>& lines() const { return _lines; }
    // The lines do not fit: the bottom border is drawn.
    bool overflows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _showLines(std::vector<TopDetailLine> lines, const QColor& color, bool mobile);

    Services _services;
    std::function<void()> _onTap;
    std::vector<TopDetailLine> _lines;
    QColor _color;
    bool _mobile = false;
    // Outlives a build: names the previous answer of a ticket without seat lines.
    QString _lastSurveyTitle;
    QScrollArea* _scroll;
    QWidget* _content;
    QVBoxLayout* _column;
    // The widget of each line, and the same as a line's widget, none for a divider.
    std::vector<QWidget*> _widgets;
    std::vector<QPointer<ScanTicketTopDetailWidget>> _shownLines;
};

} // namespace quorvel
