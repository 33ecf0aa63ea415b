#pragma once

#include "ui/scan/scan_session_dialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace quorvel {

class ScanSession;
struct SurveyOption;

// The surveys of the scan screen as dialogs: the survey panel and the log a phone opens from its bar, and the
// blocking survey that holds a ticket's entry until it is answered.
class ScanSurveyDialogs final : public ScanSurveyHold {
public:
    ScanSurveyDialogs(QWidget& screen, ScanSession& session, ScanSessionDialogs::Opener open);

    void holdForBlockingSurvey() override;
    void dropBlockingSurvey() override;
    void openSurveys();
    void openLog();
    // An answer in the phone's survey dialog closes that dialog, and only that one.
    void answer(const SurveyOption& option, bool fromSurveyDialog);

private:
    QWidget* _openSurveyDialog(QWidget* content, int topGap, bool highlighted, bool forced);
    QWidget* _openPanelDialog(bool forced, const QString& name);

    QWidget& _screen;
    ScanSession& _session;
    ScanSessionDialogs::Opener _open;
    QPointer<QWidget> _blockingSurveyDialog;
    QPointer<QWidget> _surveyDialog;
    QPointer<QWidget> _logDialog;
};

} // namespace quorvel
