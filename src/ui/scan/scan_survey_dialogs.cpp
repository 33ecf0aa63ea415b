/*
 * Opens the scan screen's surveys and their log as dialogs and passes the chosen answers to the
 * session. Both the optional survey and the blocking one get their panel from
 * ScanSurveyColumn::newPanel and go through _openSurveyDialog, which sets how each may be closed
 * and what it holds up meanwhile. The opened dialogs are kept in QPointers, which turn null once a
 * dialog is deleted, so a null pointer means that none is open.
 */
#include "ui/scan/scan_survey_dialogs.h"

#include "core/application/scan/scan_session.h"
#include "ui/scan/scan_survey_column.h"
#include "ui/scan/survey_dialog_widget.h"
#include "ui/scan/survey_log_widget.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

namespace quorvel {

namespace {

constexpr int forcedSurveyTopGap = 220;
constexpr int surveyDialogInset = 24;

} // namespace

ScanSurveyDialogs::ScanSurveyDialogs(QWidget& screen, ScanSession& session, ScanSessionDialogs::Opener open)
    : _screen(screen), _session(session), _open(std::move(open)) {}

void ScanSurveyDialogs::answer(const SurveyOption& option, bool fromSurveyDialog) {
    // Its closing clears the flag; the blocking survey stays until its answer is accepted.
    if (fromSurveyDialog && _surveyDialog) {
        Navigator::of(&_screen)->closeDialog(_surveyDialog);
    }
    _session.onSurveyOptionSelected(option);
}

void ScanSurveyDialogs::holdForBlockingSurvey() {
    // Asking again while the blocking dialog is still there does nothing, so dialogs do not pile
    // up.
    if (!_blockingSurveyDialog) {
        _blockingSurveyDialog = _openPanelDialog(true, QStringLiteral("forcedSurveyDialog"));
    }
}

void ScanSurveyDialogs::dropBlockingSurvey() {
    if (auto* navigator = Navigator::of(&_screen); navigator && _blockingSurveyDialog) {
        navigator->closeDialog(_blockingSurveyDialog);
    }
}

// A forced dialog gets no scan button and no inset, and holds nothing itself; the others hold the
// scan field while they are open.
QWidget* ScanSurveyDialogs::_openSurveyDialog(QWidget* content, int topGap, bool highlighted, bool forced) {
    SurveyDialogWidget::Options options;
    options.topGap = topGap;
    options.background = highlighted ? CustomTheme::white : CustomTheme::hintGrey;
    options.withScanButton = !forced;
    options.inset = forced ? 0 : surveyDialogInset;
    if (forced) {
        // The check runs each time it is asked, so a change in the session counts at once. The
        // QPointer makes it answer false if the session is gone.
        options.escapeAllowed = [session = QPointer<ScanSession>(&_session)] {
            return session && session->isSurveyPhysicalReturnEnabled();
        };
    }
    auto* dialog = new SurveyDialogWidget(content, std::move(options));
    if (forced) {
        // Only an accepted answer closes it, or the back action when allowed: no flag of its own.
        return _open(dialog, ScanDialogHold::nothing, false, {});
    }
    return _open(dialog, ScanDialogHold::scanField, true, {});
}

QWidget* ScanSurveyDialogs::_openPanelDialog(bool forced, const QString& name) {
    const bool inSurveyDialog = !forced;
    // The callback captures this object, which must therefore outlive the panel.
    auto* panel = ScanSurveyColumn::newPanel(
        _session, [this, inSurveyDialog](const SurveyOption& option) { answer(option, inSurveyDialog); },
        &_screen);
    QWidget* dialog =
        _openSurveyDialog(panel, forced ? forcedSurveyTopGap : 0, _session.isSurveyHighlighted(), forced);
    // The opener may give back no dialog, and the null is then passed on to the caller.
    if (dialog) {
        dialog->setObjectName(name);
    }
    return dialog;
}

void ScanSurveyDialogs::openSurveys() {
    _surveyDialog = _openPanelDialog(false, QStringLiteral("mobileSurveyDialog"));
}

void ScanSurveyDialogs::openLog() {
    auto* log = new SurveyLogWidget(_session.surveyLogEntries(), _session.pendingSurveyLogEntry(), &_screen);
    _logDialog = _openSurveyDialog(log, 0, false, false);
    if (_logDialog) {
        _logDialog->setObjectName(QStringLiteral("mobileSurveyLogDialog"));
    }
}

} // namespace quorvel
