#include "ui/shell/logout_flow.h"

#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "core/platform/type_name.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/common/dialog_text_label.h"
#include "ui/common/message_dialog.h"
#include "ui/common/password_level.h"
#include "ui/common/ui_pause.h"
#include "ui/l10n/localization.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/shell/upload_refusal_dialog.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QWidget>

#include <chrono>
#include <exception>
#include <string>
#include <utility>

namespace quorvel {

namespace {

const QString loginRoute = QString(RouteName::login);
const QString unsentStampsRoute = QString(RouteName::barcodeAuditErrorList);

// Deletes a stored record; nobody waits for it, so its failure is logged here. Holds the repository
// until the write ends.
template <class Repository, class Record>
QCoro::Task<> removeLoggedOutRecord(std::shared_ptr<Repository> repository, Record record, std::string what) {
    try {
        co_await repository->remove(std::move(record));
    } catch (...) {
        log::e("LogoutFlow - deleting the stored " + what + " failed", errorText(std::current_exception()));
    }
}

// Reads the stored record of the key-value layer and, when there is one, starts its deletion without
// waiting for the write. A record that cannot be read is left as it is.
template <class Repository>
QCoro::Task<> forgetLoggedOutRecord(std::shared_ptr<Repository> repository, std::string what) {
    try {
        auto record = co_await repository->findOne(std::string());
        if (record) {
            auto removal = removeLoggedOutRecord(repository, std::move(*record), what);
        }
    } catch (...) {
        log::e("LogoutFlow - reading the stored " + what + " failed", errorText(std::current_exception()));
    }
}

// What a log-out changes in the stored data and the server client; it goes to its end even when the
// screen that started it goes away meanwhile, so a confirmed log-out is never left half done.
QCoro::Task<> deleteLoggedOutData(LogoutFlow::Services services) {
    co_await forgetLoggedOutRecord(services.signedInUser, "user");
    co_await forgetLoggedOutRecord(services.sessionToken, "token");
    co_await forgetLoggedOutRecord(services.chosenGate, "gate");
    services.settings->setIsTutorialAlreadySeen(false);
    // Only a session the server ended leads the same account back to its kept set-up: after a log-out the
    // next login is a new connection, through the tutorial.
    services.settings->setLastConnectedAccount("");
    // Later requests must not go out under the former user's token.
    if (services.server) {
        services.server->forgetToken();
    } else {
        log::e("LogoutFlow - no AccessControlApiClientInterface registered: the token stays in use");
    }
}

} // namespace

LogoutFlow::LogoutFlow(QWidget* host, Services services, Moves moves)
    : QObject(host), _host(host), _services(std::move(services)), _moves(moves) {
    setObjectName(QStringLiteral("logoutFlow"));
}

LogoutFlow::~LogoutFlow() = default;

QCoro::Task<> LogoutFlow::isSynchronized() {
    QPointer<LogoutFlow> self(this);
    // The manager outlives the flow while its upload runs.
    std::shared_ptr<SynchronizationManager> manager = _services.synchronization;
    const std::int64_t left = co_await manager->uploadBarcodeAudit();
    if (!self || !_host) {
        co_return;
    }
    _stampsLeft = left;
    _isSynchronized = left == 0;
    emit synchronizationChanged(_isSynchronized);
}

void LogoutFlow::onTapWithSynchronizing() {
    auto flow = _synchronizeBeforeTap();
}

QCoro::Task<> LogoutFlow::_synchronizeBeforeTap() {
    QPointer<LogoutFlow> self(this);
    co_await isSynchronized();
    if (!self || !_host) {
        co_return;
    }
    _onTapAfterSynchronized();
}

void LogoutFlow::_onTapAfterSynchronized() {
    if (_stampsLeft != 0) {
        _showErrorDialog();
    } else {
        _showConfirmationDialog();
    }
}

QString LogoutFlow::refusalText() const {
    const S s = S::of(_host);
    return upload_refusal::text(_host, s.disconnectWarningImpossible(), _stampsLeft);
}

void LogoutFlow::_showErrorDialog() {
    Navigator* nav = navigator();
    if (nav == nullptr) {
        return;
    }
    QPointer<LogoutFlow> self(this);
    const S s = S::of(_host);
    upload_refusal::open(*nav, s, s.warningTitle(),
                         dialogTextLabel(refusalText(), QStringLiteral("logoutDialogText")), [self] {
                             if (self) {
                                 self->moveTo(unsentStampsRoute);
                             }
                         });
}

void LogoutFlow::_showConfirmationDialog() {
    if (navigator() == nullptr) {
        return;
    }
    const S s = S::of(_host);
    QPointer<LogoutFlow> self(this);
    showMessage(_host, s.warningTitle(), s.disconnectWarningMessage(),
                {{s.cancel(), MessageButtonStyle::secondary},
                 {s.confirm(), MessageButtonStyle::main,
                  [self] {
                      pauseWithoutEvents(std::chrono::milliseconds(100));
                      if (self) {
                          self->_onConfirmed();
                      }
                  }}},
                {.textObjectName = QStringLiteral("logoutDialogText"), .closeOnOutsideTap = false});
}

void LogoutFlow::_onConfirmed() {
    if (securityPopUpEnable()) {
        _showCheckPasswordDialog();
    } else {
        _onValidPassword();
    }
}

void LogoutFlow::_showCheckPasswordDialog() {
    if (!_host) {
        return;
    }
    QPointer<LogoutFlow> self(this);
    // It calls back only after a matching password; a tap outside closes it and ends the flow.
    openPasswordDialog(_host, PasswordLevel::classic, [self] {
        if (self) {
            self->_onValidPassword();
        }
    });
}

void LogoutFlow::_onValidPassword() {
    auto logout = _deleteSavedDatas();
}

QCoro::Task<> LogoutFlow::_deleteSavedDatas() {
    QPointer<LogoutFlow> self(this);
    co_await deleteLoggedOutData(_services);
    if (!self || !_host) {
        co_return;
    }
    moveTo(loginRoute);
}

bool LogoutFlow::securityPopUpEnable() {
    if (!_securityPopUpEnable) {
        _securityPopUpEnable = _services.settings->getSecurityPopUpEnable();
    }
    return *_securityPopUpEnable;
}

Navigator* LogoutFlow::navigator() const {
    return _host ? Navigator::of(_host) : nullptr;
}

void LogoutFlow::moveTo(const QString& routeName) {
    Navigator* nav = navigator();
    if (nav == nullptr) {
        log::e("LogoutFlow - no navigator to show " + routeName.toStdString());
        return;
    }
    if (_moves == Moves::byRouteName) {
        nav->replaceWith(routeName);
        return;
    }
    QWidget* screen = nav->buildScreen(routeName);
    if (screen == nullptr) {
        log::e("LogoutFlow - no route named " + routeName.toStdString());
        return;
    }
    nav->replaceWithScreen(screen, routeName);
}

} // namespace quorvel
