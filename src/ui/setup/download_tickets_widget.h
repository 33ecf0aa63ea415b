#pragma once

#include "core/application/downloader/download_tickets_run.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class BreadcrumbWidget;
class CancelActionButtonWidget;
class EventRepositoryInterface;
class ProgressDownloadWidget;
class SettingsManager;
class ShowRepositoryInterface;
class ZoneEventRepositoryInterface;

// The download screen's content: draws the run (seven bars, the chosen events), starts it once its first
// frame is shown, asks the agent what to do after a failure, and leaves for the résumé when it has ended or
// for the event choice when cancelled.
// objectNames: downloadProgressCard, downloadProgressHeading, downloadBar<Part>, downloadEventsLoading,
// cancelActionButton, downloadErrorDialog, downloadRetryButton, downloadCancelDialogButton.
class DownloadTicketsWidget : public QWidget {
    Q_OBJECT
public:
    // What the list of chosen events shows once the run has stored them.
    struct Services {
        std::shared_ptr<EventRepositoryInterface> localEvents;
        std::shared_ptr<ZoneEventRepositoryInterface> localZoneEvents;
        std::shared_ptr<ShowRepositoryInterface> localShows;
        std::shared_ptr<SettingsManager> settings; // whether the download is by show
    };

    DownloadTicketsWidget(Services services, std::optional<QDate> firstDay, std::optional<QDate> lastDay,
                          QWidget* parent = nullptr);

    DownloadTicketsRun* run() const { return _run; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeCancelButton();
    void _showDownloadErrorDialog();
    void _onTapRetryButton();
    void _onTapCancelDialogButton();
    void _onTapCancelButton();
    void _onDownloadingDone();
    void closeErrorDialog();

    Services _services;
    DownloadTicketsRun* _run;
    bool _started = false;
    bool _readingSeen = false;
    bool _eventsShown = false;
    BreadcrumbWidget* _breadcrumb;
    QLabel* _heading;
    // The bars in the order they are drawn: partners, shows, zone rules, tickets, prices, stamps, gate
    // prices.
    std::array<ProgressDownloadWidget*, 7> _bars{};
    QWidget* _eventsArea;
    QVBoxLayout* _eventsLayout;
    QWidget* _loadingRing;
    CancelActionButtonWidget* _cancelButton;
    QPointer<QWidget> _errorDialog;
};

} // namespace quorvel
