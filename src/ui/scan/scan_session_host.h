#pragma once

#include "core/application/scan/scan_session.h"
#include "core/application/scan/scan_session_display.h"
#include "ui/scan/scan_gate_confirmation.h"
#include "ui/scan/scan_result_signal.h"
#include "ui/scan/scan_session_dialogs.h"
#include "ui/scan/scan_survey_dialogs.h"
#include "ui/scan/scan_ticket_all_details_widget.h"
#include "ui/scan/scan_ticket_choice_widget.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quorvel {

class AlertSoundPlayer;
class Clock;
class SettingsManager;
class TimerSource;
class Vibration;

// The scan screen's session, with what it asks of the screen answered: the state is shown by the screen (its
// controls at once, its ticket area once per turn of the event loop), each question by its dialog, the gate
// by its confirmation, a blocking survey by the survey dialogs, a verdict by its signal, a warning by a
// toast.
class ScanSessionHost : private ScanSessionDisplay {
public:
    struct Services {
        ScanSession::Services session;
        // The gate's change and its password.
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<Clock> clock;
        // The verdict's signal.
        std::shared_ptr<Vibration> vibration;
        std::shared_ptr<AlertSoundPlayer> alertSound;
    };
    // What the screen shows itself.
    struct Screen {
        std::function<void()> refreshControls;
        std::function<void()> refreshPanel;
        // The ticket's details give way to a mark-down's question, and come back when it goes unanswered.
        std::function<void()> closeDetails;
        std::function<void(ScanId scan)> bringBackDetails;
        // A new scan took the screen: what covers its result gives way.
        std::function<void()> giveWayToScan;
    };

    ScanSessionHost(QWidget& screen, Services services, Screen shown);
    ~ScanSessionHost() override;

    ScanSession& session() { return *_session; }
    const ScanSession& session() const { return *_session; }
    ScanSessionDialogs& dialogs() { return *_dialogs; }
    ScanSurveyDialogs& surveyDialogs() { return *_surveyDialogs; }
    // What the ticket details read, through the session; details left open by a screen that went read
    // nothing.
    ScanTicketAllDetailsWidget::Services ticketDetails() const;
    // Opens a dialog over the screen; one of the screen's own holds the scan field while it is open, however
    // it closes. None: no dialog could open, and `onClosed` has run.
    QWidget* openDialog(QWidget* dialog, ScanDialogHold hold, bool closeOnOutsideTap,
                        std::function<void()> onClosed);

private:
    void showState() override;
    void scanTaken() override;
    void afterShown(std::function<void()> shown) override;
    void showWarning(ScanWarning warning, const std::string& barcode) override;
    void playSignal(ResultDisplayStatus verdict, ResultDisplayStampStatus stamp) override;
    void closeTopDialog() override;
    ScanTicketQuestions& ticketQuestions() override { return *_dialogs; }
    ScanGateQuestions& gateQuestions() override { return *_gate; }
    ScanSurveyHold& surveyHold() override { return *_surveyDialogs; }

    // What the ticket cards read, through the session, as the details do.
    ScanTicketChoiceWidget::Services _ticketCards() const;
    void _showWarningToast(const QString& text);

    QWidget& _screen;
    std::shared_ptr<TimerSource> _timers;
    std::shared_ptr<Clock> _clock;
    Screen _shown;
    ScanResultSignal _signal;
    std::unique_ptr<ScanSession> _session;
    std::unique_ptr<ScanSessionDialogs> _dialogs;
    std::unique_ptr<ScanGateConfirmation> _gate;
    std::unique_ptr<ScanSurveyDialogs> _surveyDialogs;
    bool _panelRefreshQueued = false;
    // What waits for the queued redraw of the ticket area.
    std::vector<std::function<void()>> _afterPanelRefresh;
};

} // namespace quorvel
