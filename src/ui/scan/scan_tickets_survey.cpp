// The scan screen's survey flows: the zone's surveys, an entry held until its blocking survey is answered,
// answers recorded alone, and a ticket picked in the manual search.
#include "ui/scan/scan_tickets_screen.h"

#include "core/application/service/scan_stamp.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "ui/common/info_dialog_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/responsive_layout.h"
#include "ui/config/settings_manager.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/s.h"
#include "ui/settings/dialog_closing.h"
#include "ui/shell/navigator.h"

#include <QDateTime>
#include <QLabel>

namespace quorvel {

// The returned task is not awaited. It runs at once up to its first real wait and then finishes on
// its own, so the caller gets control back before the stamp is decided and cannot learn its
// outcome.
void ScanTicketsScreen::_stampTicketWithSurveyAnalysis(std::int64_t type) {
    auto stamping = _stampWithSurveyCheck(type);
}

// Decides between three ends: an entry stamped at once when no ticket is on display, nothing
// stamped while a blocking survey holds the ticket, or an entry stamped after the check found
// nothing to hold it. The guarded pointer turns null if the screen is destroyed during the wait,
// so no member may be touched after a co_await before it is tested.
QCoro::Task<> ScanTicketsScreen::_stampWithSurveyCheck(std::int64_t type) {
    QPointer<ScanTicketsScreen> self(this);
    if (!_currentTicket) {
        auto writing = _stampTicket(type);
        co_return;
    }
    // Copied because the member can be replaced or emptied during the wait. The copy's id is what
    // later proves that the ticket on display is still the one the entry was asked for.
    const Ticket ticket = *_currentTicket;
    auto checking = _checkAndHandleBlockingSurvey(ticket, _barcodeScanned);
    const bool held = co_await checking;
    if (!self) {
        co_return;
    }
    if (held) {
        if (ResponsiveLayout::isMobile(this) && _settings->getSurveyOnMobileEnable()) {
            _forceSurveyZone();
            _isSurveyPhysicalReturnEnabled = _settings->getSurveyPhysicalReturnEnable();
        }
        co_return;
    }
    // The entry asked for is this ticket's: another one on display meanwhile gets none of it.
    if (!_currentTicket || _currentTicket->id != ticket.id) {
        log::w("ScanTicketsScreen - the ticket " + ticket.id +
               " left the screen while its survey was read: no "
               "stamp");
        _refresh();
        co_return;
    }
    log::i("ScanTicketsScreen - No blocking survey, stamp ticket directly");
    auto writing = _stampTicket(type);
}

// Returns true when the survey now holds the ticket. False covers several cases: no blocking
// survey, screen gone, or ticket replaced meanwhile, so the caller must compare the ticket again
// before it stamps. The arguments are taken by value since they have to outlive the suspension,
// which references to members or temporaries might not.
QCoro::Task<bool> ScanTicketsScreen::_checkAndHandleBlockingSurvey(Ticket ticket, std::string barcode) {
    QPointer<ScanTicketsScreen> self(this);
    log::i("ScanTicketsScreen - Checking blocking survey for ticket: " + ticket.id);
    auto result = SurveyAnalysisResult::none();
    // On mobile with the survey setting off, the analysis is skipped and the result stays none, so
    // the ticket goes on to be stamped without a question.
    if (!ResponsiveLayout::isMobile(this) || _settings->getSurveyOnMobileEnable()) {
        // Scans wait for the analysis as for a lookup: the entry must not land on the next ticket.
        ++_surveyChecksPending;
        _isSearchTicket = true;
        auto manager = _surveyManager;
        auto analysing = manager->analyzeTicketSurvey(ticket);
        result = co_await analysing;
        if (!self) {
            co_return false;
        }
        // A counter rather than a plain flag, because checks can overlap. With two running it
        // stands at 2; the first to return brings it to 1 and the flag stays set, the second
        // brings it to 0 and scans are accepted again.
        --_surveyChecksPending;
        _isSearchTicket = _surveyChecksPending > 0;
    }
    if (!result.isBlocking() || !result.survey()) {
        co_return false;
    }
    // The ticket may have changed during the analysis. Raising the survey now would attach it to a
    // ticket it was not computed for, so it is discarded before any state is written.
    if (!_currentTicket || _currentTicket->id != ticket.id) {
        co_return false;
    }
    const Survey& survey = *result.survey();
    log::i("ScanTicketsScreen - Blocking survey detected: " +
           survey.name.value_or(survey.title.value_or("")));
    // The flags, the result and the barcode are all set before anything is drawn, so the survey
    // panel and the ticket area are refreshed from the same state. The barcode put back is the one
    // captured when the check began, whatever was read since.
    _isBlockingSurveyActive = true;
    _isBlockingSurveyDisplayed = true;
    _surveyAnalysisResult = result;
    _barcodeScanned = std::move(barcode);
    _isStartingScreen = false;
    _isSearchTicket = false;
    _isManualSearching = false;
    _displaySurveys({std::make_shared<SurveyZone>(
        SurveyManager::convertSurveyToSurveyZone(result.survey(), result.surveyMode().value_or("")))});
    log::i("ScanTicketsScreen - Displaying ticket with blocking survey");
    _displayCurrentTicket();
    co_return true;
}

// Does nothing when no survey waits or when the displayed ticket is the survey's own. With a
// survey held for ticket A, showing B drops it, and so does an empty display; showing A again
// keeps it.
void ScanTicketsScreen::_dropSurveyOfReplacedTicket() {
    if (!_surveyAnalysisResult ||
        (_currentTicket && _currentTicket->id == _surveyAnalysisResult->ticketId())) {
        return;
    }
    // A waiting survey belongs to its own ticket: another ticket on display ends it, answered by nobody.
    log::i("ScanTicketsScreen - Another ticket is displayed: the blocking survey of " +
           _surveyAnalysisResult->ticketId() + " is dropped");
    _isBlockingSurveyActive = false;
    _isBlockingSurveyDisplayed = false;
    _surveyAnalysisResult.reset();
    // The forced dialog asks the dropped survey's question, so it has to go with it. The zone's
    // own surveys then take back the panel that the blocking one had occupied.
    if (auto* navigator = Navigator::of(this); navigator && _forcedSurveyDialog) {
        navigator->closeDialog(_forcedSurveyDialog);
    }
    _displaySurveys(_surveyZoneList);
}

// First half of an answer: the press clears the previous choice and shows the instructions, and
// _onSurveyOptionSelected later takes them away by resetting _isStartingScreen. A press during a
// search changes nothing.
void ScanTicketsScreen::_onSurveyOptionTouch() {
    log::i("_onSurveyOptionTouch scan SCREEN");
    if (_isSearchTicket) {
        log::i("ScanTicketsScreen - _onSurveyOptionTouch : Last scanned barcode ( " + _barcodeScanned +
               " ) always in search -> Ignored !!!");
        return;
    }
    // The ticket area shows the instructions while the answer is held down.
    _isStartingScreen = true;
    _surveyOptionChosen = nullptr;
    _refresh();
}

// Sorts an answer into one of three uses: the reply to the blocking survey, an answer recorded
// without a ticket, or an answer applied to the ticket on display. The dialog is closed before the
// search test, so an answer refused because a lookup is running still closes it.
void ScanTicketsScreen::_onSurveyOptionSelected(const SurveyOption& option, QWidget* fromDialog) {
    log::i("ScanTicketsScreen - _onSurveyOptionSelected : Survey option selected: " +
           option.value.value_or("") + ", isBlocking: " + (_isBlockingSurveyActive ? "true" : "false"));
    // The mobile survey dialog the answer came from closes, and only that one (its closing clears the flag).
    if (fromDialog && fromDialog == _surveyDialog) {
        Navigator::of(this)->closeDialog(fromDialog);
    }
    if (_isSearchTicket) {
        _warnSearchPending("_onSurveyOptionSelected");
        return;
    }
    if (_isBlockingSurveyActive && _surveyAnalysisResult) {
        auto answering = _handleBlockingSurveyResponse(option);
        return;
    }
    // A result is left although the survey is no longer active. Clearing it also sets
    // _isBlockingSurveyCompleted, so if a ticket is on display the chain below takes the completed
    // branch and the answer stands alone.
    if (_surveyAnalysisResult) {
        log::w(
            "ScanTicketsScreen - _onSurveyOptionSelected : Survey analysis still present, clearing blocking "
            "state");
        _clearBlockingSurveyState();
    }
    // True means the answer is detached from the ticket on display. The order of the tests
    // matters: the completed flag is looked at before the option's action, so the first answer
    // after a blocking survey stands alone even if its action is not create.
    bool alone = true;
    if (!_currentTicket) {
        log::i("ScanTicketsScreen - _onSurveyOptionSelected : Gratuité option selected for new action");
    } else if (_isBlockingSurveyCompleted) {
        // Used up once: the next answer given on a displayed ticket is judged by the option's
        // action and by the surveys' ids instead.
        _isBlockingSurveyCompleted = false;
        log::i("ScanTicketsScreen - _onSurveyOptionSelected : Gratuité option selected after blocking survey "
               "completion - creating new ticket");
    } else if (SurveyManager::getSurveyActionType(option) == SurveyActionType::create) {
        log::i(
            "ScanTicketsScreen - _onSurveyOptionSelected : CREATE action selected - creating new ticket from "
            "zone survey");
    } else if (const auto& seats = _currentTicket->seats;
               !_displayedSurveyZoneList.empty() && _displayedSurveyZoneList.front() &&
               _displayedSurveyZoneList.front()->survey && seats && !seats->empty() && seats->front() &&
               seats->front()->price && seats->front()->price->survey &&
               seats->front()->price->survey->id != _displayedSurveyZoneList.front()->survey->id) {
        log::i("ScanTicketsScreen - _onSurveyOptionSelected : Switching from price survey to zone survey - "
               "creating new ticket");
    } else {
        alone = false;
        log::i("ScanTicketsScreen - _onSurveyOptionSelected : CANCEL action selected while normal ticket "
               "displayed, maintaining context");
    }
    if (alone) {
        // With no ticket there is no barcode to record, so the current time in milliseconds takes
        // its place: at 1700000000000 the barcode becomes the text "1700000000000".
        _currentTicket.reset();
        _barcodeScanned = std::to_string(DateTime::now(*_clock).millisecondsSinceEpoch());
    }
    _surveyOptionChosen = std::make_shared<SurveyOption>(option);
    _isManualSearching = false;
    _isStartingScreen = false;
    _isSearchTicket = false;
    // Receives null when the answer stands alone, since the ticket was reset just above. It has to
    // run before the display, which draws the ticket as this call leaves it.
    SurveyManager::forceTicketStatusAfterSurvey(_currentTicket ? &*_currentTicket : nullptr,
                                                *_scanTicketManager);
    _displayCurrentTicket();
}

// Checks the option against the waiting survey before changing anything. A refused option
// therefore leaves the survey active and the forced dialog open, and the agent can answer again.
// The option is held by value because the create path suspends while saving.
QCoro::Task<> ScanTicketsScreen::_handleBlockingSurveyResponse(SurveyOption option) {
    log::i("ScanTicketsScreen - Handling blocking survey response: " + option.value.value_or(""));
    const SurveyPtr survey = _surveyAnalysisResult ? _surveyAnalysisResult->survey() : nullptr;
    if (!survey || !SurveyManager::validateSurveyOption(*survey, option)) {
        log::e("ScanTicketsScreen - Invalid survey option for current survey");
        co_return;
    }
    _surveyOptionChosen = std::make_shared<SurveyOption>(option);
    _isManualSearching = false;
    _isStartingScreen = false;
    _isSearchTicket = false;
    if (auto* navigator = Navigator::of(this); navigator && _forcedSurveyDialog) {
        navigator->closeDialog(_forcedSurveyDialog);
    }
    if (SurveyManager::getSurveyActionType(option) == SurveyActionType::create) {
        auto creating = _handleCreateActionWithFlow(std::move(option));
        co_await creating;
    } else {
        _handleCancelActionWithFlow(option);
    }
}

// The entry is requested while the survey state and the ticket are still in place, and the state
// is cleared afterwards. Without a ticket nothing is stamped, yet the state is still cleared so
// that the screen does not stay blocked.
void ScanTicketsScreen::_handleCancelActionWithFlow(const SurveyOption& option) {
    log::i("ScanTicketsScreen - Handling CANCEL action with flow for survey option: " +
           option.value.value_or(""));
    if (_currentTicket) {
        auto writing = _stampTicket(BarcodeAuditType::markedManual);
    } else {
        log::w("ScanTicketsScreen - No ticket to process survey response");
    }
    _clearBlockingSurveyState();
}

// Writes two records: the entry of the held ticket, whose writing is not awaited, and the survey
// answer, which is. The blocking state is cleared between the two, so the screen is released
// without waiting for the answer to be saved.
QCoro::Task<> ScanTicketsScreen::_handleCreateActionWithFlow(SurveyOption option) {
    QPointer<ScanTicketsScreen> self(this);
    log::i("ScanTicketsScreen - Handling CREATE action with flow for survey option: " +
           option.value.value_or(""));
    if (!_currentTicket) {
        log::w("ScanTicketsScreen - No ticket to process survey response");
        _clearBlockingSurveyState();
        co_return;
    }
    auto entry = _stampTicket(BarcodeAuditType::markedManual);
    _clearBlockingSurveyState();
    // The answer of its own, besides the entry: same moment, the entry's id plus one.
    const DateTime now = DateTime::now(*_clock);
    // One reading of the clock serves the stamp time, the barcode and the id, which keeps them
    // consistent. With 1700000000000 the barcode is "1700000000000" and the id "1700000000001".
    const std::int64_t millis = now.millisecondsSinceEpoch();
    ScanStampContext context;
    context.device = _device;
    context.barcode = std::to_string(millis);
    context.agent = _settings->getAgent();
    context.gate = _gate;
    context.zone = std::make_shared<Zone>(_zone);
    context.surveyOption = std::make_shared<SurveyOption>(std::move(option));
    context.now = now;
    BarcodeAudit answer = ScanStamp::build(context, BarcodeAuditType::surveyAnswer);
    answer.id = std::to_string(millis + 1);
    // The answer carries a reduced ticket, made of the id, owner and holder and nothing else. The
    // ticket is tested again because the survey state was cleared since the first test; without
    // one, the id is empty and both persons are null.
    answer.ticket = std::make_shared<Ticket>();
    answer.ticket->id = _currentTicket ? _currentTicket->id : std::string();
    answer.ticket->owner = _currentTicket ? _currentTicket->owner : nullptr;
    answer.ticket->holder = _currentTicket ? _currentTicket->holder : nullptr;
    // Copied before the record is moved into the write below; the log line at the end could not
    // read it from the moved record.
    const std::string barcode = *answer.barcode;
    auto saving = _writeStamps({std::move(answer)});
    const bool saved = co_await saving;
    if (!self) {
        co_return;
    }
    // The log is reloaded after a successful write, as a failed one has added nothing to show.
    if (saved) {
        auto reloading = _addSurveyLogEntry();
        co_await reloading;
    }
    log::i("ScanTicketsScreen - _handleCreateActionWithFlow - createModeSurveyBarcodeAudit: " + barcode);
}

// Common end of an answered blocking survey, and of one found left over. It differs from
// _dropSurveyOfReplacedTicket in marking the survey as completed, which makes the next answer on
// the displayed ticket stand alone.
void ScanTicketsScreen::_clearBlockingSurveyState() {
    _isBlockingSurveyActive = false;
    _surveyAnalysisResult.reset();
    _isBlockingSurveyDisplayed = false;
    // Derived from the counter instead of being set to false: another analysis may still be
    // running, and with one pending the scans must keep waiting.
    _isSearchTicket = _surveyChecksPending > 0;
    _isBlockingSurveyCompleted = true;
    SurveyManager::handlePostSurveyTransition(
        _currentTicket ? &*_currentTicket : nullptr, [] {},
        [this](const SurveyZoneList& list) { _displaySurveys(list); }, _surveyZoneList, *_scanTicketManager);
}

// Displays a ticket picked by hand without analysing its survey. The ticket is first resolved
// against the local subscriptions, which may return another one; the agent is told of that before
// anything on the screen changes.
QCoro::Task<> ScanTicketsScreen::_onTicketSelectedWithSurveyAnalysis(Ticket ticket, std::string barcode,
                                                                     QString searchText) {
    QPointer<ScanTicketsScreen> self(this);
    _previousSearch = std::move(searchText);
    _currentSearchText.clear();
    log::i("ScanTicketsScreen - Ticket selected with survey analysis: " + ticket.id);
    // Picked by hand: the decision stamps nothing, the agent does (and the survey is asked then).
    _setManualBarcodeOverride(barcode);
    log::i("ScanTicketsScreen - No blocking survey, displaying ticket directly");
    ticket.barcodeRead = nullptr;
    // Kept aside because the ticket is moved into the call below. A different id coming back is
    // the sign that another subscription was chosen in its place.
    const std::string pickedId = ticket.id;
    auto manager = _scanTicketManager;
    auto resolving = manager->resolveLocalSubscriptionForControl(std::move(ticket));
    Ticket resolved = co_await resolving;
    if (!self) {
        co_return;
    }
    if (resolved.id != pickedId) {
        const S s = S::of(this);
        QString message = s.subscriptionOlderStillValidMessage();
        // The expiry line is added when the subscription has an end date, converted from
        // milliseconds to the device's local time; otherwise the message stands without it.
        if (resolved.validityEndAt) {
            const QDateTime end =
                QDateTime::fromMSecsSinceEpoch(resolved.validityEndAt->millisecondsSinceEpoch())
                    .toLocalTime();
            message += QStringLiteral("\n\n") + s.scanDetailsExpiryDate() + QStringLiteral(" : ") +
                       DateFormat(s.date()).format(end);
        }
        auto* text = new QLabel(message);
        text->setObjectName(QStringLiteral("olderSubscriptionStillValidText"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        auto* ok = new MainActionButtonWidget(
            s.ok(), [] {}, true);
        ok->setObjectName(QStringLiteral("olderSubscriptionStillValidOkButton"));
        auto* dialog = new InfoDialogWidget({ok}, s.subscriptionOlderStillValidTitle(), text);
        dialog->setObjectName(QStringLiteral("olderSubscriptionStillValidDialog"));
        // Shared with the closing callback, which can run after this block has left its scope. It
        // ends the wait whichever way the dialog closes, so the button has no other task than to
        // close it.
        auto closing = std::make_shared<DialogClosing>();
        QPointer<QWidget> opened(dialog);
        connect(ok, &QPushButton::clicked, this, [this, opened] {
            if (opened) {
                Navigator::of(this)->closeDialog(opened);
            }
        });
        _openDialog(dialog, false, [closing] { closing->finish(); });
        auto closed = closing->wait();
        co_await closed;
        if (!self) {
            co_return;
        }
    }
    // Assigned after the dialog has closed, so the previous display stays unchanged behind it. The
    // ticket is the resolved one, while the barcode remains that of the ticket picked.
    _currentTicket = std::move(resolved);
    _barcodeScanned = barcode;
    _isSearchTicket = false;
    _isStartingScreen = false;
    _isManualSearching = false;
    // The option and the zone rule were chosen for the previous ticket and must not be carried
    // over to this one.
    _surveyOptionChosen = nullptr;
    _idxZoneRuleChosen = -1;
    // The agent was told above; the stamp writer must not tell it again.
    _isOlderSubscription = false;
    _displayCurrentTicket();
}

} // namespace quorvel
