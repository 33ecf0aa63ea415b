/*
 * Connects one scan session to one screen: the host is the display the session reports to, and it
 * owns the helpers that ask the session's questions. State changes refresh the controls at once
 * and queue a single redraw of the panel; one flag marks that redraw as pending, and work passed
 * to afterShown waits for it. Dialogs opened by the question and survey helpers go through
 * openDialog, which takes and releases the scan field and runs the closing callback even when
 * nothing opens. The session is built first, because the helpers keep references to it.
 */
#include "ui/scan/scan_session_host.h"

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "ui/common/warning_toast.h"
#include "ui/l10n/s.h"
#include "ui/shell/navigator.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace quorvel {

namespace {

// Stands in for the session once it is gone: whoever awaits the ticket gets an empty result
// instead of a call on a dead object.
QCoro::Task<std::optional<Ticket>> noTicketToRead() {
    co_return std::nullopt;
}

QCoro::Task<std::vector<DetailsGate>> noGatesToRead() {
    co_return std::vector<DetailsGate>{};
}

} // namespace

ScanSessionHost::ScanSessionHost(QWidget& screen, Services services, Screen shown)
    : _screen(screen), _timers(services.timers), _clock(services.clock), _shown(std::move(shown)),
      _signal(std::move(services.vibration), std::move(services.alertSound), services.timers) {
    // The base is private, so the conversion has to be made here, in a member; inside make_unique
    // it would not be accessible. The session receives this display before the helpers below
    // exist, so it must not ask for them while it is being constructed.
    ScanSessionDisplay& display = *this;
    _session = std::make_unique<ScanSession>(std::move(services.session), display);
    auto open = [this](QWidget* dialog, ScanDialogHold hold, bool closeOnOutsideTap,
                       std::function<void()> onClosed) {
        return openDialog(dialog, hold, closeOnOutsideTap, std::move(onClosed));
    };
    _dialogs = std::make_unique<ScanSessionDialogs>(
        _screen, *_session, *_clock, _ticketCards(), open,
        ScanSessionDialogs::Details{[this] { _shown.closeDetails(); },
                                    [this](ScanId scan) { _shown.bringBackDetails(scan); }});
    _gate = std::make_unique<ScanGateConfirmation>(_screen, *_session, *_dialogs,
                                                   std::move(services.settings), _timers);
    _surveyDialogs = std::make_unique<ScanSurveyDialogs>(_screen, *_session, open);
}

// Members are destroyed in reverse order of declaration, so the helpers go before the session they
// refer to.
ScanSessionHost::~ScanSessionHost() = default;

// Call this only once the session exists, since the guarded pointer takes its address now. After
// the session goes, cards read no ticket and the zone rule choice counts as disabled.
ScanTicketChoiceWidget::Services ScanSessionHost::_ticketCards() const {
    QPointer<ScanSession> session(_session.get());
    ScanTicketChoiceWidget::Services cards;
    cards.readTicket = [session](Ticket given, bool isFullTicket, GatePtr gate) {
        return session ? session->ticketForCard(std::move(given), isFullTicket, std::move(gate))
                       : noTicketToRead();
    };
    cards.isZoneRuleChoiceEnabled = [session] { return session && session->isZoneRuleChoiceEnabled(); };
    return cards;
}

ScanTicketAllDetailsWidget::Services ScanSessionHost::ticketDetails() const {
    QPointer<ScanSession> session(_session.get());
    ScanTicketAllDetailsWidget::Services details;
    details.readTicket = [session](Ticket given) {
        return session ? session->ticketForDetails(std::move(given)) : noTicketToRead();
    };
    details.readGates = [session](Ticket ticket) {
        return session ? session->gatesForDetails(std::move(ticket)) : noGatesToRead();
    };
    details.linkedTickets = _ticketCards();
    return details;
}

// Whatever the outcome, onClosed runs: when the dialog closes, or before this returns null.
// Callers can therefore put their clean-up there without checking the result.
QWidget* ScanSessionHost::openDialog(QWidget* dialog, ScanDialogHold holds, bool closeOnOutsideTap,
                                     std::function<void()> onClosed) {
    auto hold = [session = _session.get(), holds](bool open) {
        if (holds == ScanDialogHold::scanField) {
            session->setDialogShowing(open);
        }
    };
    auto* navigator = Navigator::of(&_screen);
    if (!navigator) {
        // Nobody has taken the dialog over at this point, so it is deleted here; the scan field
        // has not been held yet and needs no release.
        delete dialog;
        if (onClosed) {
            onClosed();
        }
        return nullptr;
    }
    // Held before opening, and released by the same closure whether the dialog closes later or
    // fails to open.
    hold(true);
    QPointer<QWidget> screen(&_screen);
    auto closed = [screen, hold, onClosed = std::move(onClosed)] {
        if (screen) {
            hold(false);
        }
        if (onClosed) {
            onClosed();
        }
    };
    if (!navigator->openDialogFor(&_screen, dialog, closeOnOutsideTap, closed)) {
        // Covered by a pushed screen: what the dialog would have asked is over, and it holds nothing.
        closed();
        return nullptr;
    }
    return dialog;
}

// Three calls within one turn refresh the controls three times and the panel once, with the state
// that the last call left.
void ScanSessionHost::showState() {
    _shown.refreshControls();
    // A scan's steps (looking up, decided, stamped) follow each other within one turn of the event loop: the
    // ticket area is redrawn once, for where they end, before the next paint. The controls above follow at
    // once, so that no key reaches a field the session no longer takes.
    if (_panelRefreshQueued) {
        return;
    }
    _panelRefreshQueued = true;
    QMetaObject::invokeMethod(
        &_screen,
        [this] {
            // Cleared before the redraw, so a state change made during it queues a new one instead
            // of being lost.
            _panelRefreshQueued = false;
            _shown.refreshPanel();
            // The list is emptied before its callbacks run: one that calls afterShown again may
            // add to the member without disturbing this loop.
            for (auto& shown : std::exchange(_afterPanelRefresh, {})) {
                shown();
            }
        },
        Qt::QueuedConnection);
}

void ScanSessionHost::scanTaken() {
    _shown.giveWayToScan();
}

// Runs the callback at once when no redraw is pending; otherwise it runs after the redraw, in the
// order of the calls.
void ScanSessionHost::afterShown(std::function<void()> shown) {
    if (_panelRefreshQueued) {
        _afterPanelRefresh.push_back(std::move(shown));
    } else {
        shown();
    }
}

void ScanSessionHost::_showWarningToast(const QString& text) {
    if (auto* toast = WarningToast::showOn(_screen.window(), text, _clock, _timers)) {
        toast->setObjectName(QStringLiteral("scanWarningToast"));
    }
}

// The barcode appears in the pending search and dropped entry messages; the two failure messages
// ignore it.
void ScanSessionHost::showWarning(ScanWarning warning, const std::string& barcode) {
    const S s = S::of(&_screen);
    switch (warning) {
    case ScanWarning::searchPending:
        _showWarningToast(s.ticketSearchPendingWarningMessageStart() + "\n" +
                          QString::fromStdString(barcode) + "\n\n" +
                          s.ticketSearchPendingWarningMessageEnd());
        break;
    case ScanWarning::lookupFailed:
        _showWarningToast(s.scanLookupFailed());
        break;
    case ScanWarning::stampWriteFailed:
        _showWarningToast(s.scanStampWriteFailed());
        break;
    case ScanWarning::heldEntryDropped:
        _showWarningToast(s.scanHeldEntryDropped(QString::fromStdString(barcode)));
        break;
    }
}

void ScanSessionHost::playSignal(ResultDisplayStatus verdict, ResultDisplayStampStatus stamp) {
    auto signalling = _signal.animate(verdict, stamp);
}

// Does nothing when the screen has no navigator or no dialog is open.
void ScanSessionHost::closeTopDialog() {
    if (auto* navigator = Navigator::of(&_screen); navigator && navigator->topDialog()) {
        navigator->closeDialog(navigator->topDialog());
    }
}

} // namespace quorvel
