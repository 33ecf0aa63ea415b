#pragma once

#include "core/application/scan/scan_session_display.h"
#include "core/domain/model/catalogue.h"

#include <memory>

class QWidget;

namespace quorvel {

class ScanSession;
class ScanSessionDialogs;
class SettingsManager;
class Timer;
class TimerSource;

// The gate the scan screen starts with, confirmed by the agent, or changed: through the classic password when
// the settings guard the change.
class ScanGateConfirmation final : public ScanGateQuestions {
public:
    ScanGateConfirmation(QWidget& screen, ScanSession& session, ScanSessionDialogs& dialogs,
                         std::shared_ptr<SettingsManager> settings, std::shared_ptr<TimerSource> timers);
    ~ScanGateConfirmation() override;

    void confirmGate(ScanId scan, const Gate& gate) override;
    void askGatePassword(ScanId scan) override;

private:
    void _changeGate();

    QWidget& _screen;
    ScanSession& _session;
    ScanSessionDialogs& _dialogs;
    std::shared_ptr<SettingsManager> _settings;
    std::shared_ptr<TimerSource> _timers;
    std::unique_ptr<Timer> _pauseTimer;
};

} // namespace quorvel
