/*
 * Asks the agent to confirm the gate and, on a change, leads to the gate choice screen. The change
 * button starts a short pause, after which the settings decide: either the gate changes at once,
 * or the session is told that a password is needed. askGatePassword opens that password dialog,
 * and its success callback ends in the same _changeGate. Both dialogs are opened through
 * ScanSessionDialogs, tied to the scan and the question they belong to.
 */
#include "ui/scan/scan_gate_confirmation.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/scan/scan_session.h"
#include "core/platform/timer_source.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/common/message_dialog.h"
#include "ui/common/plain_label.h"
#include "ui/l10n/s.h"
#include "ui/scan/scan_session_dialogs.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"

#include <QPointer>

#include <chrono>

namespace quorvel {

ScanGateConfirmation::ScanGateConfirmation(QWidget& screen, ScanSession& session, ScanSessionDialogs& dialogs,
                                           std::shared_ptr<SettingsManager> settings,
                                           std::shared_ptr<TimerSource> timers)
    : _screen(screen), _session(session), _dialogs(dialogs), _settings(std::move(settings)),
      _timers(std::move(timers)) {}

ScanGateConfirmation::~ScanGateConfirmation() {
    // No pending pause runs on after the screen.
    if (_pauseTimer) {
        _pauseTimer->stop();
    }
}

void ScanGateConfirmation::confirmGate(ScanId scan, const Gate& gate) {
    const S s = S::of(&_screen);
    // A gate without a name gives an empty label.
    auto* name = new PlainLabel(QString::fromStdString(gate.name.value_or("")));
    name->setObjectName(QStringLiteral("gateConfirmationName"));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(
        QStringLiteral("font-size: 25px; font-weight: bold; background: #EEEEEE; padding: 12px;"));
    const MessageButton confirm{
        s.confirm(), MessageButtonStyle::main, {}, QStringLiteral("gateConfirmButton")};
    MessageButton change{s.change(), MessageButtonStyle::secondary, {}, QStringLiteral("gateChangeButton")};
    // The guarded pointer turns null once the screen is destroyed, and the tap is then dropped
    // before a timer is made.
    change.action = [this, screen = QPointer<QWidget>(&_screen)] {
        if (!screen)
            return;
        // A short pause before the password, so the tap that closed the dialog reaches nothing else.
        _pauseTimer = _timers->createTimer();
        // The screen is the connection's context, so Qt drops the connection when the screen is
        // destroyed.
        QObject::connect(_pauseTimer.get(), &Timer::timeout, &_screen, [this] {
            // Read when the pause ends, not when the dialog opens, so the setting's value at that
            // moment counts.
            if (!_settings->getSecurityPopUpEnable()) {
                _changeGate();
                return;
            }
            _session.askGatePassword();
        });
        _pauseTimer->start(std::chrono::milliseconds(100), true);
    };
    showChoice(&_screen, s.confirmationTitle(), s.confirmGateMessage(), name, {change, confirm},
               {.objectName = QStringLiteral("gateConfirmationDialog"),
                .open = _dialogs.asked(scan, ScanQuestion::gate)});
}

void ScanGateConfirmation::askGatePassword(ScanId scan) {
    auto* password = new CheckPasswordDialogWidget([this] { _changeGate(); }, PasswordLevel::classic);
    _dialogs.asked(scan, ScanQuestion::gatePassword)(password, true, {});
}

void ScanGateConfirmation::_changeGate() {
    // Stored before the route is replaced, since that may take this screen away.
    _settings->setPreviousScreen(RouteName::scanTickets);
    if (auto* navigator = Navigator::of(&_screen)) {
        navigator->replaceWith(QString(RouteName::gateChoice));
    }
}

} // namespace quorvel
