// The scan screen's survey panel and survey log: beside the ticket on desktop, as dialogs on a phone.
#include "ui/scan/scan_tickets_screen.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/service/scan_session.h"
#include "core/application/service/survey_history_loader.h"
#include "core/platform/clock.h"
#include "ui/common/responsive_layout.h"
#include "ui/scan/survey_choice_widget.h"
#include "ui/scan/survey_dialog_widget.h"
#include "ui/scan/survey_log_widget.h"
#include "ui/shell/global_screen.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int surveyLogHeight = 250;
// The two kinds of dialog use these in opposite ways: a forced survey gets this gap above it and
// no inset, while an ordinary one gets the inset and no gap.
constexpr int forcedSurveyTopGap = 220;
constexpr int surveyDialogInset = 24;

} // namespace

void ScanTicketsScreen::_onSurveyOptionSelected(const SurveyOption& option, bool fromSurveyDialog) {
    // An answer in the mobile survey dialog closes that dialog, and only that one (its closing clears the
    // flag); the blocking survey stays until its answer is accepted.
    if (fromSurveyDialog && _surveyDialog) {
        Navigator::of(this)->closeDialog(_surveyDialog);
    }
    // The dialog is asked to close before the session handles the answer. A survey answered in the
    // desktop column or in the forced dialog comes straight here, its flag being false.
    _session->onSurveyOptionSelected(option);
}

// Can be called repeatedly: while the forced dialog is open, a further call keeps it and opens no
// second one above it.
void ScanTicketsScreen::holdForBlockingSurvey() {
    if (!_forcedSurveyDialog) {
        _forcedSurveyDialog = _openSurveyPanelDialog(true, QStringLiteral("forcedSurveyDialog"));
    }
}

void ScanTicketsScreen::dropBlockingSurvey() {
    if (auto* navigator = Navigator::of(this); navigator && _forcedSurveyDialog) {
        navigator->closeDialog(_forcedSurveyDialog);
    }
}

// The list of surveys and the highlight are handed over at construction, so showing new ones takes
// a new panel. The flag captured here tells _onSurveyOptionSelected whether the answer has a
// dialog to close.
QWidget* ScanTicketsScreen::_newSurveyPanel(QWidget* parent, bool inSurveyDialog) {
    return new SurveyChoiceWidget(
        _session->displayedSurveyZoneList(),
        [this, inSurveyDialog](const SurveyOption& option) {
            _onSurveyOptionSelected(option, inSurveyDialog);
        },
        [this] { _session->onSurveyOptionTouch(); }, _session->isSurveyHighlighted(), parent);
}

QWidget* ScanTicketsScreen::_buildSurveyColumn(QWidget* parent) {
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("scanSurveyColumn"));
    // Needed for the highlight: _refreshSurveys colours the column through its palette, and a
    // plain child widget does not paint its Window colour without this.
    column->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    _surveyColumn = column;
    // The new column is empty until _refreshSurveys fills it. A key kept from an earlier column
    // could match the current state, and the refresh would then return early and leave this one
    // blank.
    _surveyViewsBuilt.reset();
    return column;
}

void ScanTicketsScreen::_refreshSurveys() {
    if (!_surveyColumn) {
        return;
    }
    const bool highlighted = _session->isSurveyHighlighted();
    const auto pending = _session->pendingSurveyLogEntry();
    // Rebuilding is skipped while this key is unchanged. At version 4 with no highlight and no
    // pending entry it is (4, false, false); a pending entry makes it (4, false, true) and
    // redraws. Just the presence of that entry counts, so a change in its content is noticed
    // through the version alone.
    const auto key = std::make_tuple(_session->surveyViewsVersion(), highlighted, pending.has_value());
    if (_surveyViewsBuilt == key) {
        return;
    }
    _surveyViewsBuilt = key;
    QPalette palette = _surveyColumn->palette();
    palette.setColor(QPalette::Window, highlighted ? CustomTheme::white : CustomTheme::hintGrey);
    _surveyColumn->setPalette(palette);
    // Later, not now: the answer that asked for this redraw may still be running in the old panel.
    auto* layout = _surveyColumn->layout();
    // Taking an item out of a layout passes it to the caller, hence the delete, while its widget
    // still belongs to the column. Hiding the widget at once keeps the old panel from showing
    // beside the new one until its deferred deletion.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    layout->addWidget(_newSurveyPanel(_surveyColumn, false));
    auto* log = new SurveyLogWidget(_session->surveyLogEntries(), pending, _surveyColumn);
    log->setFixedHeight(surveyLogHeight);
    layout->addWidget(log);
    // Absorbs the spare height so that the panel and the log stay at the top. The loop above
    // removed the previous stretch too, so it is added at each rebuild.
    static_cast<QVBoxLayout*>(layout)->addStretch(1);
}

bool ScanTicketsScreen::isFreeOnMobileNeededToBeDisplayed() const {
    return !_session->surveyZoneList().empty() && _services.settings->getFreeOnMobileEnable();
}

void ScanTicketsScreen::_offerMobileBarItems() {
    auto* frame = GlobalScreen::of(this);
    if (!frame) {
        return;
    }
    GlobalScreen::BottomBarItems items;
    // The bar belongs to the surrounding frame and may keep these actions after the screen is
    // gone, so each one tests the pointer. The two survey actions stay empty when the zone has no
    // survey or the setting is off.
    QPointer<ScanTicketsScreen> self(this);
    items.onTapSearch = [self] {
        if (self) {
            self->_onTapSearchTickets();
        }
    };
    if (isFreeOnMobileNeededToBeDisplayed()) {
        items.onTapSurvey = [self] {
            if (self) {
                self->_onTapSurveyZone();
            }
        };
        items.onTapSurveyLog = [self] {
            if (self) {
                self->_onTapSurveyLog();
            }
        };
    }
    frame->setBottomBarItems(std::move(items));
}

QWidget* ScanTicketsScreen::_openSurveyDialog(QWidget* content, int topGap, bool highlighted, bool forced) {
    SurveyDialogWidget::Options options;
    options.topGap = topGap;
    options.background = highlighted ? CustomTheme::white : CustomTheme::hintGrey;
    options.withScanButton = !forced;
    options.inset = forced ? 0 : surveyDialogInset;
    if (forced) {
        QPointer<ScanTicketsScreen> self(this);
        // Asked when an escape is attempted rather than fixed at opening, so a permission given
        // later by the session applies to the dialog already open. Once the screen is gone the
        // answer is no.
        options.escapeAllowed = [self] { return self && self->_session->isSurveyPhysicalReturnEnabled(); };
    }
    auto* dialog = new SurveyDialogWidget(content, std::move(options));
    if (forced) {
        // Only an accepted answer closes it, or the back action when allowed: no flag of its own.
        return _openDialog(dialog, ScanDialogHold::nothing, false, {});
    }
    return _openDialog(dialog, ScanDialogHold::scanField, true, {});
}

QWidget* ScanTicketsScreen::_openSurveyPanelDialog(bool forced, const QString& name) {
    // The flag is reversed on purpose: an answer in the forced dialog must not be treated as
    // coming from the mobile one, because the forced dialog stays until dropBlockingSurvey closes
    // it.
    auto* panel = _newSurveyPanel(this, !forced);
    QWidget* dialog =
        _openSurveyDialog(panel, forced ? forcedSurveyTopGap : 0, _session->isSurveyHighlighted(), forced);
    if (dialog) {
        dialog->setObjectName(name);
    }
    return dialog;
}

void ScanTicketsScreen::_onTapSurveyZone() {
    // Remembered so that an answer given in this dialog can close it.
    _surveyDialog = _openSurveyPanelDialog(false, QStringLiteral("mobileSurveyDialog"));
}

void ScanTicketsScreen::_onTapSurveyLog() {
    auto* log = new SurveyLogWidget(_session->surveyLogEntries(), _session->pendingSurveyLogEntry(), this);
    _surveyLogDialog = _openSurveyDialog(log, 0, false, false);
    if (_surveyLogDialog) {
        _surveyLogDialog->setObjectName(QStringLiteral("mobileSurveyLogDialog"));
    }
}

} // namespace quorvel
