#pragma once

#include "core/application/service/scan_questions.h"
#include "core/application/service/scan_session_display.h"
#include "core/application/service/scan_session_settings.h"
#include "core/application/service/scan_state.h"
#include "core/application/service/scan_survey_views.h"
#include "core/domain/enum/result_display_status.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/user.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvel {

class BarcodeAuditRepositoryInterface;
class Clock;
class CurrentDeviceManager;
class EventRepositoryInterface;
class GateRepositoryInterface;
class NetworkConnectionManager;
class ScanTicketManager;
class SurveyManager;
class UserRepositoryInterface;
class ZoneRepositoryInterface;

// What the scan road uses, handed in by the screen's route.
struct ScanSessionServices {
    std::shared_ptr<ScanSessionSettings> settings;
    std::shared_ptr<ScanTicketManager> scanTicketManager;
    std::shared_ptr<SurveyManager> surveyManager;
    std::shared_ptr<BarcodeAuditRepositoryInterface> stamps;
    std::shared_ptr<ZoneRepositoryInterface> zones;   // the chosen zone
    std::shared_ptr<GateRepositoryInterface> gates;   // the chosen gate
    std::shared_ptr<EventRepositoryInterface> events; // the chosen events
    std::shared_ptr<UserRepositoryInterface> users;   // the agent logged in
    std::shared_ptr<CurrentDeviceManager> devices;
    std::shared_ptr<GateRepositoryInterface> localGates; // as downloaded: the gates the details list
    std::shared_ptr<NetworkConnectionManager> connection;
    std::shared_ptr<const Clock> clock;
};

// What the scans are decided for, read once when the session starts.
struct ScanSetup {
    ScanSetup();
    // A placeholder until a stored zone is read.
    Zone zone;
    bool zoneStored = false;
    GatePtr gate;
    DevicePtr device;
    std::vector<Event> events;
    bool markDownAllowed = false;
};

// What the parts of the scan road share: its services and screen, the scan on display and what outlives it.
struct ScanRoad {
    ScanRoad(ScanSessionServices services, ScanSessionDisplay& display)
        : services(std::move(services)), display(display) {}

    ScanSessionServices services;
    ScanSessionDisplay& display;
    ScanState state;
    ScanSetup setup;
    ScanQuestions questions;
    ScanSurveyViews surveys;
    // The layout is the screen's: a phone analyses surveys only when surveys on a phone are enabled.
    bool isMobileLayout = false;

    bool isCurrent(ScanId scan) const { return scan == state.scanId; }
    // A new scan takes the screen, clean: nothing of the one before is under way or shown for it.
    ScanId newScan(ScanOrigin origin);
    void show() { display.showState(); }
    // The sound and vibration of a verdict, with the outcome of the scan's last stamp.
    void signal(ResultDisplayStatus verdict) {
        display.playSignal(verdict, state.resultDisplayStampStatusResult);
    }
    void ask(ScanQuestion question) {
        questions.ask(question, state.scanId);
        show();
    }
    // The ticket on display is chosen by hand with this barcode (none: it no longer is).
    void setManualBarcode(const std::string& text);
    void clearManualBarcode();
    // A scan or an answer refused while a lookup waits: the toast, its signal and the log line.
    void warnSearchPending(const std::string& from);
};

} // namespace quorvel
