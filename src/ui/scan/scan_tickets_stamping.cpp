// The scan screen's stamps and the agent's actions on the ticket on display.
#include "ui/scan/scan_tickets_screen.h"

#include "core/application/service/scan_stamp.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/domain/enum/ticket_status.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "ui/common/choice_dialog_widget.h"
#include "ui/common/info_dialog_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/config/settings_manager.h"
#include "ui/l10n/s.h"
#include "ui/scan/scan_result_signal.h"
#include "ui/shell/navigator.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Turns the agent's decisions on the displayed ticket into stamps: passing it, choosing or
// refusing a zone rule, marking a stamp down, accepting an offline entry. Refusals, mark-downs and
// offline entries go straight to _stampTicket, which saves through _writeStamps before it updates
// the counter, the ticket and the verdict. The dialogs hand their outcome on through
// _currentTicket, _surveyOptionChosen and _idxZoneRuleChosen, where -1 means no rule chosen. Those
// fields must therefore be set before a stamp is started. Coroutines here check a guarded pointer
// to the screen after waiting, since it can close meanwhile.
QLabel* stampingCentredText(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// One rule offered to the agent: its window and the passages it has left.
QString stampingRuleText(const S& s, const ZoneRule& rule, const Ticket& ticket, const Clock& clock) {
    // The window is worked out for this ticket and clock, not read from the rule alone. The last
    // line shows what is left over what is allowed: 2 passages remaining out of 5 gives "2 / 5".
    const auto interval = rule.getDateTimeInterval(ticket, clock);
    auto shown = [](const DateTime& at) {
        return QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch())
            .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    };
    return s.dateFrom() + " " + shown(interval.startDate) + "\n" + s.dateTo() + " " +
           shown(interval.endDate) + "\n" + QString::number(rule.passRemaining) + " / " +
           QString::number(rule.allowedPassages);
}

} // namespace

// Saves the batch and turns a thrown std::exception into false, so callers test a result instead
// of catching. The batch must hold at least one stamp, because the failure log reads the barcode
// of the first.
QCoro::Task<bool> ScanTicketsScreen::_writeStamps(std::vector<BarcodeAudit> batch) {
    QPointer<ScanTicketsScreen> self(this);
    // This copy lives in the coroutine's frame, so the write does not depend on the screen's
    // member while it is suspended.
    auto stamps = _stamps;
    try {
        auto writing = stamps->insertOrUpdateAll(batch);
        co_await writing;
    } catch (const std::exception& error) {
        log::e("ScanTicketsScreen - _stampTicket error : the stamp of " + batch.front().barcode.value_or("") +
                   " could not be saved",
               error.what());
        // The failure is logged in either case, but the toast needs a living screen to take its
        // texts from and appear on.
        if (self) {
            showWarningToast(S::of(this).scanStampWriteFailed());
        }
        co_return false;
    }
    co_return true;
}

// Returns whether the stamp was saved, not whether the ticket is valid: it is true even if the
// screen closed during the write or no ticket is on display. `linked` is the earlier stamp that
// this one acts on, as in a mark-down.
QCoro::Task<bool> ScanTicketsScreen::_stampTicket(std::int64_t type, BarcodeAuditPtr linked) {
    QPointer<ScanTicketsScreen> self(this);
    auto settings = _settings;
    // Only a change rewrites the settings' document, and its rewrite waits for the disk.
    if (!settings->getManualBarcodeOverride().empty()) {
        settings->setManualBarcodeOverride("");
    }
    isManualBarcode = false;
    ScanStampContext context;
    // Null when a survey answer is stamped with no ticket on display. Otherwise it points into
    // _currentTicket, so the batch is built from it here, before the first wait.
    context.ticket = _currentTicket ? &*_currentTicket : nullptr;
    context.idxZoneRuleChosen = _idxZoneRuleChosen;
    context.device = _device;
    context.barcode = _barcodeScanned;
    context.agent = settings->getAgent();
    context.gate = _gate;
    context.zone = std::make_shared<Zone>(_zone);
    context.surveyOption = _surveyOptionChosen;
    context.now = DateTime::now(*_clock);
    const auto batch = ScanStamp::batch(context, type, linked);
    // Committed before anything is shown or counted: a stamp on display is a stamp on disk.
    auto writing = _writeStamps(batch);
    const bool written = co_await writing;
    // From here on members are touched, so a screen that closed during the write ends the work.
    // The stamp is on disk all the same, and the caller still learns it.
    if (!self) {
        co_return written;
    }
    // Nothing was saved, so the counter, the ticket and the verdict stay as they were. Only the
    // automatic stamp's mark is taken back and the view redrawn.
    if (!written) {
        _isAutoStamped = false;
        _refresh();
        co_return false;
    }
    if (type == BarcodeAuditType::surveyAnswer && _surveyOptionChosen) {
        auto reloading = _addSurveyLogEntry();
    }
    const auto counted = ScanStamp::countedManualCounter(settings->getScanManualCounter(), type);
    // The setting is written only when this type of stamp changes the count. The displayed counter
    // is then read back from the setting in both cases, so the two agree.
    if (counted != settings->getScanManualCounter()) {
        settings->setScanManualCounter(counted);
    }
    _manualCounter = settings->getScanManualCounter();
    // Without a ticket there is no verdict to work out: a survey answer takes its outcome from the
    // stamp type and is signalled as valid. With neither ticket nor answer only the error is
    // logged, yet the result stays true because the write succeeded.
    if (!_currentTicket) {
        if (_surveyOptionChosen) {
            _resultDisplayStampStatusResult = ScanStamp::outcomeOf(type);
            _animateStamp(ResultDisplayStatus::valid);
        } else {
            log::e(
                "ScanTicketsScreen - _stampTicket error : _currentTicket and _surveyOptionChosen are null");
        }
        _refresh();
        co_return true;
    }
    _resultDisplayStampStatusResult =
        ScanStamp::applyToTicket(*_currentTicket, batch, _idxZoneRuleChosen, linked);
    // Asked for after the batch was applied to the ticket, so the verdict shown takes account of
    // the stamp just saved.
    _verdict = _scanTicketManager->getResultDisplay(*_currentTicket);
    _refresh();
    _animateStamp(_verdict);
    if (_isOlderSubscription && _resultDisplayStampStatusResult == ResultDisplayStampStatus::valid) {
        // Lowered before the dialog opens, so the notice about an older subscription is not
        // repeated by the next stamp.
        _isOlderSubscription = false;
        const S s = S::of(this);
        auto* ok = new MainActionButtonWidget(
            s.ok(), [] {}, true);
        ok->setObjectName(QStringLiteral("olderSubscriptionOkButton"));
        auto* dialog = new InfoDialogWidget({ok}, s.subscriptionOlderStillValidTitle(),
                                            stampingCentredText(s.subscriptionOlderStampedMessage()));
        // The click handler outlives this call, and the guarded pointer turns null if the dialog
        // is deleted first; a late click then does nothing.
        QPointer<QWidget> opened(dialog);
        connect(ok, &QPushButton::clicked, this, [this, opened] {
            if (opened) {
                Navigator::of(this)->closeDialog(opened);
            }
        });
        _openDialog(dialog, false, {});
    }
    co_return true;
}

// The signal combines the verdict with _resultDisplayStampStatusResult, so callers must set that
// field before calling. The signal is started and not waited for.
void ScanTicketsScreen::_animateStamp(ResultDisplayStatus verdict) {
    auto signalling = _signal->animate(verdict, _resultDisplayStampStatusResult);
}

void ScanTicketsScreen::_onTapStampButton() {
    if (!_currentTicket) {
        log::e("ScanTicketsScreen - _onTapStampButton error : _currentTicket are null");
        return;
    }
    // An external ticket leaves here with the text of its barcode, or an empty one if none was
    // read. The zone rules below are not consulted for it.
    if (_currentTicket->isScanExternal == true) {
        const std::string text =
            _currentTicket->barcodeRead ? _currentTicket->barcodeRead->value.value_or("") : "";
        auto external = _stampExternal(text, true);
        return;
    }
    const auto offered = _currentTicket->idxZoneRulesWithRemainingPass.value_or(std::vector<std::int64_t>{});
    // With no rule chosen yet (-1), offered rules {0, 2} open the choice, and {2} alone goes
    // straight to the confirmation of rule 2. An empty or unset list, or a rule already chosen,
    // stamps at once as a manual pass.
    if (_idxZoneRuleChosen < 0 && offered.size() >= 2) {
        _showZoneRuleChoiceDialog();
    } else if (_idxZoneRuleChosen < 0 && offered.size() == 1) {
        _onSelectZoneRule(offered.front(), false);
    } else {
        _stampTicketWithSurveyAnalysis(BarcodeAuditType::markedManual);
    }
}

void ScanTicketsScreen::_showZoneRuleChoiceDialog() {
    if (!_currentTicket) {
        log::e("ScanTicketsScreen - _showZoneAccessRightChoiceDialog error : _currentTicket are null");
        return;
    }
    const S s = S::of(this);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    const auto offered = _currentTicket->idxZoneRulesWithRemainingPass.value_or(std::vector<std::int64_t>{});
    for (const auto index : offered) {
        // The offered numbers are positions in zoneRules, not a count of rows: {0, 2} gives rows
        // named zoneRuleChoiceRow0 and zoneRuleChoiceRow2, and a click passes on that same
        // position.
        const auto& rule = *(*_currentTicket->zoneRules)[std::size_t(index)];
        auto* row = new QPushButton(stampingRuleText(s, rule, *_currentTicket, *_clock));
        row->setObjectName(QStringLiteral("zoneRuleChoiceRow%1").arg(index));
        connect(row, &QPushButton::clicked, this, [this, index] { _onSelectZoneRule(index, true); });
        rows->addWidget(row);
    }
    auto* refuse = new SecondaryActionButtonWidget(
        s.refuse(), [] {}, true);
    refuse->setObjectName(QStringLiteral("zoneRuleRefuseButton"));
    auto* dialog = new ChoiceDialogWidget({refuse}, s.chooseOneRule(), QString(), list);
    dialog->setObjectName(QStringLiteral("zoneRuleChoiceDialog"));
    // Connected here rather than in the button's own callback, which stays empty: the handler
    // needs the dialog, and the dialog is built from the button.
    connect(refuse, &QPushButton::clicked, this, [this, dialog] { _onCancelZoneRuleChoiceButton(dialog); });
    _isDialogShowing = true;
    _openDialog(dialog, true, [this] {
        _isDialogShowing = false;
        _refresh();
    });
}

// `fromPopup` is true when the agent picked a row of the choice dialog, and false when the only
// rule offered was taken without asking.
void ScanTicketsScreen::_onSelectZoneRule(std::int64_t index, bool fromPopup) {
    _idxZoneRuleChosen = index;
    // A survey answer of its own (create) stays with the entry; one that only qualifies the entry goes.
    if (_surveyOptionChosen &&
        SurveyManager::getSurveyActionType(*_surveyOptionChosen) != SurveyActionType::create) {
        log::i("ScanTicketsScreen - Clearing price survey after rule selection to allow zone survey");
        _surveyOptionChosen = nullptr;
    } else if (_surveyOptionChosen) {
        log::i("ScanTicketsScreen - Preserving CREATE survey response during rule selection: " +
               _surveyOptionChosen->value.value_or(""));
    }
    // The choice must close before the confirmation opens. Afterwards the confirmation would be
    // the top dialog, and this call would be aimed at it.
    if (fromPopup) {
        _closeTopDialog();
    }
    _showConfirmZoneRuleChoiceDialog(index);
}

void ScanTicketsScreen::_showConfirmZoneRuleChoiceDialog(std::int64_t index) {
    // Positions run from 0 to size - 1: with 3 rules, 2 is shown and 3 is turned away before
    // anything is read from the list.
    if (!_currentTicket || !_currentTicket->zoneRules ||
        index >= std::int64_t(_currentTicket->zoneRules->size())) {
        log::e("ScanTicketsScreen - _showConfirmZoneRuleChoiceDialog error : _currentTicket are null");
        return;
    }
    const S s = S::of(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(stampingCentredText(s.confirmStampMessage()));
    column->addWidget(stampingCentredText(
        stampingRuleText(s, *(*_currentTicket->zoneRules)[std::size_t(index)], *_currentTicket, *_clock)));
    auto* refuse = new SecondaryActionButtonWidget(
        s.refuse(), [] {}, true);
    refuse->setObjectName(QStringLiteral("zoneRuleConfirmRefuseButton"));
    auto* stamp = new MainActionButtonWidget(
        s.scanStamp(), [] {}, true);
    stamp->setObjectName(QStringLiteral("zoneRuleConfirmStampButton"));
    auto* dialog = new InfoDialogWidget({refuse, stamp}, s.warningTitle(), content);
    dialog->setObjectName(QStringLiteral("zoneRuleConfirmDialog"));
    // Shared by the stamp button and the closing callback, which both run after this method has
    // returned. It tells the callback whether the dialog closed on an acceptance.
    auto accepted = std::make_shared<bool>(false);
    connect(refuse, &QPushButton::clicked, this, [this, dialog] { _onCancelZoneRuleChoiceButton(dialog); });
    connect(stamp, &QPushButton::clicked, this, [this, dialog, accepted] {
        // A double click must not stamp twice: the first closes the dialog.
        if (*accepted) {
            return;
        }
        *accepted = true;
        _onAcceptZoneRuleChoiceButton(dialog);
    });
    _isConfirmDialogShowing = true;
    _openDialog(dialog, true, [this, accepted] {
        // Closed without an acceptance, the choice is forgotten. If the index stayed set, the next
        // tap on the stamp button would skip the rule dialogs and stamp at once.
        if (!*accepted) {
            _idxZoneRuleChosen = -1;
        }
        _isConfirmDialogShowing = false;
        _refresh();
    });
}

void ScanTicketsScreen::_onAcceptZoneRuleChoiceButton(QWidget* dialog) {
    if (!_currentTicket) {
        return;
    }
    // The agent's acceptance overrides the status the ticket had. It is set before the stamping
    // starts, which works from _currentTicket.
    _currentTicket->status = TicketStatus::valid;
    if (_isBlockingSurveyActive) {
        log::i("ScanTicketsScreen - Clearing blocking survey state before stamping");
        _isBlockingSurveyActive = false;
    }
    // A survey answer that _onSelectZoneRule kept makes this a manual pass. With no answer the
    // entry rests on the agent's word alone and is recorded as forced.
    const std::int64_t type =
        _surveyOptionChosen ? BarcodeAuditType::markedManual : BarcodeAuditType::markedWithForce;
    log::i("ScanTicketsScreen - Stamping with audit type: " + std::to_string(type) + ", survey response: " +
           (_surveyOptionChosen ? _surveyOptionChosen->value.value_or("") : std::string("null")));
    _stampTicketWithSurveyAnalysis(type);
    if (auto* navigator = Navigator::of(this)) {
        navigator->closeDialog(dialog);
    }
}

// Refusing a rule is itself recorded, as a noValidRules stamp. The index and the survey answer are
// cleared first because _stampTicket copies both into the stamp before it first waits; cleared
// later, the refusal would carry a rule or an answer that was given up.
void ScanTicketsScreen::_onCancelZoneRuleChoiceButton(QWidget* dialog) {
    _idxZoneRuleChosen = -1;
    if (_currentTicket) {
        _currentTicket->status = TicketStatus::refused;
    }
    if (_surveyOptionChosen) {
        log::i("ScanTicketsScreen - Cancelling rule selection after survey, clearing survey response");
        _surveyOptionChosen = nullptr;
    }
    _verdict = ResultDisplayStatus::notValid;
    // The task is not waited for: the coroutine starts at once and goes on after this method
    // returns, so the dialog can close while the write is still running.
    auto writing = _stampTicket(BarcodeAuditType::noValidRules);
    if (auto* navigator = Navigator::of(this)) {
        navigator->closeDialog(dialog);
    }
}

QCoro::Task<> ScanTicketsScreen::_onTapMarkDown() {
    QPointer<ScanTicketsScreen> self(this);
    if (!_currentTicket || _isBlockingSurveyActive) {
        co_return;
    }
    // The role is checked where the mark-down runs, not only by the button's presence.
    auto users = _users;
    auto reading = users->findOne("");
    const auto user = co_await reading;
    // The ticket is tested again because it may have been cleared while the user was being read. A
    // user that was not found is treated below like one without the role.
    if (!self || !_currentTicket) {
        co_return;
    }
    if (!user || !user->isMarkDownRoleAllowed()) {
        log::w("ScanTicketsScreen - mark down refused : the user has no mark down role");
        co_return;
    }
    const auto candidates = _scanTicketManager->getMarkableDownBarcodeAuditList(*_currentTicket);
    // One candidate goes straight to its confirmation, none ends the action silently, and two or
    // more are listed for the agent to choose from.
    if (candidates.size() == 1) {
        _showConfirmCancelBarcodeAuditChoiceDialog(candidates.front());
        co_return;
    }
    if (candidates.empty()) {
        co_return;
    }
    const S s = S::of(this);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    auto* cancel = new SecondaryActionButtonWidget(
        s.cancel(), [] {}, true);
    cancel->setObjectName(QStringLiteral("markDownChoiceCancelButton"));
    auto* dialog = new ChoiceDialogWidget({cancel}, s.markDown(), s.chooseOneBarcodeAudit(), list);
    dialog->setObjectName(QStringLiteral("markDownChoiceDialog"));
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto stamp = candidates[i];
        // The row shows when the stamp was made, or its id if it has no such time, so that it is
        // not left blank.
        auto* row = new QPushButton(
            QString::fromStdString(stamp->compostedAt ? stamp->compostedAt->toIso8601String() : stamp->id));
        row->setObjectName(QStringLiteral("markDownChoiceRow%1").arg(i));
        // The stamp is captured by value, since the list of candidates is gone by the time a row
        // is clicked.
        connect(row, &QPushButton::clicked, this, [this, stamp] {
            _closeTopDialog();
            _showConfirmCancelBarcodeAuditChoiceDialog(stamp);
        });
        rows->addWidget(row);
    }
    connect(cancel, &QPushButton::clicked, this,
            [this, dialog] { Navigator::of(this)->closeDialog(dialog); });
    _isDialogShowing = true;
    _openDialog(dialog, true, [this] {
        _isDialogShowing = false;
        _refresh();
    });
}

void ScanTicketsScreen::_showConfirmCancelBarcodeAuditChoiceDialog(BarcodeAuditPtr stamp) {
    const S s = S::of(this);
    auto* refuse = new SecondaryActionButtonWidget(
        s.refuse(), [] {}, true);
    refuse->setObjectName(QStringLiteral("markDownConfirmRefuseButton"));
    auto* accept = new MainActionButtonWidget(
        s.markDown(), [] {}, true);
    accept->setObjectName(QStringLiteral("markDownConfirmButton"));
    auto* dialog = new InfoDialogWidget({refuse, accept}, s.confirmationTitle(),
                                        stampingCentredText(s.confirmMarkDownMessage()));
    dialog->setObjectName(QStringLiteral("markDownConfirmDialog"));
    auto accepted = std::make_shared<bool>(false);
    connect(refuse, &QPushButton::clicked, this,
            [this, dialog] { Navigator::of(this)->closeDialog(dialog); });
    // The click only records the acceptance and closes the dialog. The mark-down itself runs in
    // the closing callback below, and a second click changes nothing.
    connect(accept, &QPushButton::clicked, this, [this, dialog, accepted] {
        if (*accepted) {
            return;
        }
        *accepted = true;
        Navigator::of(this)->closeDialog(dialog);
    });
    _isConfirmDialogShowing = true;
    _openDialog(dialog, true, [this, accepted, stamp] {
        _isConfirmDialogShowing = false;
        if (!*accepted) {
            _refresh();
            return;
        }
        // The dialog may have stayed open for a while, so the ticket is checked again at closing.
        // Without one, no mark-down is written.
        if (!_currentTicket) {
            log::e("ScanTicketsScreen - _showConfirmCancelBarcodeAuditChoiceDialog error : _currentTicket "
                   "are null");
            return;
        }
        // The status changes before the stamp starts, and the stamp being cancelled is passed as
        // the linked one, so that the batch and the ticket's update both know which passage is
        // undone.
        _currentTicket->status = TicketStatus::markedDown;
        auto writing = _stampTicket(BarcodeAuditType::markedDown, stamp);
    });
}

void ScanTicketsScreen::_onTapValidateOfflineEntry() {
    const Ticket* ticket = _currentTicket ? &*_currentTicket : nullptr;
    if (!ScanStamp::canValidateOfflineEntry(ticket, _isOfflineEntryValidated)) {
        return;
    }
    // Set before the write: a second tap while it runs writes nothing.
    _isOfflineEntryValidated = true;
    _isOfflineEntryValidationShown = false;
    // The screen is passed as a parameter, not captured: a coroutine keeps its parameters in its
    // own frame, whereas a lambda's captures go with the lambda object, here at the end of this
    // method.
    auto validating = [](QPointer<ScanTicketsScreen> screen) -> QCoro::Task<> {
        auto writing = screen->_stampTicket(BarcodeAuditType::offlineAccepted);
        const bool written = co_await writing;
        // A saved stamp does not mean the screen is still there: _stampTicket also returns true
        // when it closed during the write.
        if (!screen) {
            co_return;
        }
        if (!written) {
            // Nothing was saved: the agent may validate again.
            screen->_isOfflineEntryValidated = false;
            screen->_isOfflineEntryValidationShown = true;
            screen->_refresh();
            co_return;
        }
        // Replaces the outcome _stampTicket took from the ticket: an entry the agent accepted
        // offline is shown and signalled as valid.
        screen->_resultDisplayStampStatusResult = ResultDisplayStampStatus::valid;
        screen->_refresh();
        screen->_animateStamp(ResultDisplayStatus::valid);
    };
    auto running = validating(QPointer<ScanTicketsScreen>(this));
}

void ScanTicketsScreen::_onResetManualCounter() {
    const S s = S::of(this);
    auto* cancel = new SecondaryActionButtonWidget(
        s.cancel(), [] {}, true);
    cancel->setObjectName(QStringLiteral("manualCounterResetCancelButton"));
    auto* confirm = new MainActionButtonWidget(
        s.confirm(), [] {}, true);
    confirm->setObjectName(QStringLiteral("manualCounterResetConfirmButton"));
    auto* dialog = new InfoDialogWidget({cancel, confirm}, s.warningTitle(),
                                        stampingCentredText(s.resetManualCounterConfirmationMessage()));
    dialog->setObjectName(QStringLiteral("manualCounterResetDialog"));
    connect(cancel, &QPushButton::clicked, this,
            [this, dialog] { Navigator::of(this)->closeDialog(dialog); });
    connect(confirm, &QPushButton::clicked, this, [this, dialog] {
        // The setting has to be zeroed along with the field. _stampTicket counts from the setting
        // and copies it back, so with only the field at 0 the old count would return at the next
        // stamp.
        _settings->setScanManualCounter(0);
        _manualCounter = 0;
        _refresh();
        Navigator::of(this)->closeDialog(dialog);
    });
    _isConfirmDialogShowing = true;
    _openDialog(dialog, false, [this] {
        _isConfirmDialogShowing = false;
        _refresh();
    });
}

} // namespace quorvel
