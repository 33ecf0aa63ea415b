#pragma once

#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "ui/scan/ticket_details_sheet_widget.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace quorvel {

class Clock;
class CurrentDeviceManager;
class GateRepositoryInterface;
class ImageLoaderInterface;
class ScanDisplayTicketWidget;
class ScanInstructionsWidget;
class ScanMessageWidget;
class ScanTicketManager;
class SettingsManager;
class UserRepositoryInterface;

// The ticket area of the scan screen: the instructions before the first scan, a waiting message while a
// lookup runs, else the result panel of the current ticket. It opens the ticket details and decides whether
// they may offer a mark-down. The screen hands it a new configuration at each of its redraws.
class ScanTicketsWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<ScanTicketManager> scanTicketManager;
        std::shared_ptr<CurrentDeviceManager> devices;
        // Whether the agent may mark down is read from it.
        std::shared_ptr<UserRepositoryInterface> signedInUser;
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<Clock> clock;
        // The gates the details list, as downloaded.
        std::shared_ptr<GateRepositoryInterface> localGates;
        // None: the subscriber's photos are never fetched.
        std::shared_ptr<ImageLoaderInterface> photoLoader;
    };
    struct Config {
        std::optional<Ticket> currentTicket;
        SurveyOptionPtr surveyOption;
        bool isStartingScreen = true;
        bool isSearchTicket = false;
        bool automaticStamp = false;
        bool isBlockingSurveyActive = false;
        bool offlineEntryValidationEnable = false;
        bool offlineEntryValidated = false;
        ResultDisplayStampStatus resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
        std::function<void()> onStamp;
        std::function<void()> onMarkDown;
        std::function<void(bool)> onShowingDialog;
        std::function<void()> onValidateOfflineEntry;
        // A linked ticket chosen in the details: the screen takes it as a ticket picked by hand.
        std::function<void(const Ticket&)> onSelectTicket;
    };

    explicit ScanTicketsWidget(Services services, QWidget* parent = nullptr);
    ~ScanTicketsWidget() override;

    void setConfig(Config config);
    ScanDisplayTicketWidget* panel() const { return _panel; }
    bool isLoaded() const { return _myDevice.has_value() && _userLoaded; }
    // The open details (a dialog or a sheet), or null.
    QWidget* openDetails() const { return _details; }

    void onOpenTicketDetails();
    // Closes the open details, a dialog or a sheet, if any.
    void closeDetails();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> _loadAfterFirstFrame();
    void _redraw();
    bool _isPossibleToMarkingDownTicket() const;
    void _onSelectTicketChoiceButton(const Ticket& ticket);

    ScanTicketAllDetailsWidget::Services detailsServices() const;

    Config _config;
    Services _services;
    std::optional<Device> _myDevice;
    std::optional<User> _user;
    bool _userLoaded = false;
    bool _loadStarted = false;
    QStackedWidget* _pages;
    ScanInstructionsWidget* _instructions;
    ScanMessageWidget* _message;
    QWidget* _progress;
    ScanDisplayTicketWidget* _panel;
    QPointer<QWidget> _details;
};

} // namespace quorvel
