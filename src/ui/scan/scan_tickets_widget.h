#pragma once

#include "core/application/scan/scan_display.h"
#include "ui/scan/scan_ticket_all_details_widget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedWidget;

namespace quorvel {

class ImageLoaderInterface;
class ScanDisplayTicketWidget;
class ScanInstructionsWidget;
class ScanMessageWidget;

// The ticket area of the scan screen: the instructions before the first scan, a waiting message while a
// lookup runs, else the result panel of the current ticket, all as the scan's display decided them. It opens
// the ticket details, which belong to the scan they show: a new scan on display closes them. The screen hands
// it a new configuration at each of its redraws.
class ScanTicketsWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        // The details read the whole ticket and the gates they list.
        ScanTicketAllDetailsWidget::Services details;
        // None: the subscriber's photos are never fetched.
        std::shared_ptr<ImageLoaderInterface> photoLoader;
    };
    // An action on the ticket of one scan: the scan whose display showed it.
    using TicketAction = std::function<void(ScanId scan)>;
    struct Config {
        ScanDisplay display;
        TicketAction onStamp;
        TicketAction onMarkDown;
        std::function<void(bool)> onShowingDialog;
        TicketAction onValidateOfflineEntry;
        // A linked ticket chosen in the details, with the barcode it was read by: the screen takes it as a
        // ticket picked by hand.
        ScanTicketChoiceWidget::OnSelect onSelectTicket;
    };

    explicit ScanTicketsWidget(Services services, QWidget* parent = nullptr);
    ~ScanTicketsWidget() override;

    void setConfig(Config config);
    ScanDisplayTicketWidget* panel() const { return _panel; }
    // The device and the agent are read: a result can be shown.
    bool isLoaded() const { return _config.display.ready; }
    // The scan whose verdict is shown.
    ScanId shownScan() const { return _config.display.scanId; }
    // The open details (a dialog or a sheet), or null.
    QWidget* openDetails() const { return _details; }

    void onOpenTicketDetails();
    // Closes the open details, a dialog or a sheet, if any.
    void closeDetails();

    QSize sizeHint() const override;

private:
    void _redraw();
    void _onSelectTicketChoiceButton(const Ticket& ticket, const std::string& barcode);

    ScanTicketAllDetailsWidget::Services detailsServices() const;

    Config _config;
    Services _services;
    QStackedWidget* _pages;
    ScanInstructionsWidget* _instructions;
    ScanMessageWidget* _message;
    QWidget* _progress;
    ScanDisplayTicketWidget* _panel;
    QPointer<QWidget> _details;
    // The scan whose ticket the open details show.
    ScanId _detailsScan = 0;
};

} // namespace quorvel
