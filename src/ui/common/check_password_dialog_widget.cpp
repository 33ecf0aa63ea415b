/*
 * Sets up the general lock dialog to ask for a password, and opens it through the dialog host of
 * the calling widget. The level chosen by the caller decides which configured hash the dialog gets
 * to compare with.
 */
#include "ui/common/check_password_dialog_widget.h"

#include "core/config/deployment_config.h"
#include "ui/common/dialog_host.h"

namespace quorvel {

namespace {

LockDialogWidget::Lock passwordLock(PasswordLevel level, const S& s) {
    return {s.password(),
            QStringLiteral("passwordField"),
            Qt::ImhDialableCharactersOnly,
            [level](const DeploymentConfig& config) {
                // The level is captured by value because this runs later, when the dialog hands
                // over the configuration, long after passwordLock has returned.
                return level == PasswordLevel::classic ? config.classicPasswordHash
                                                       : config.advancedPasswordHash;
            },
            s.incorrectPassword(),
            QStringLiteral("CheckPasswordDialog")};
}

} // namespace

CheckPasswordDialogWidget::CheckPasswordDialogWidget(std::function<void()> onSuccess, PasswordLevel level,
                                                     QWidget* parent)
    : LockDialogWidget(std::move(onSuccess), passwordLock(level, messagesAt(parent)), parent), _level(level) {
    setObjectName(QStringLiteral("checkPasswordDialog"));
}

QWidget* openPasswordDialog(QWidget* from, PasswordLevel level, std::function<void()> onValid,
                            std::function<void()> onClosed) {
    // Looked up before the dialog is built: without a host nothing is created and neither callback
    // is called.
    DialogHost* host = DialogHost::of(from);
    if (!host)
        return nullptr;
    auto* dialog = new CheckPasswordDialogWidget(std::move(onValid), level);
    return host->openDialogFor(from, dialog, true, std::move(onClosed)) ? dialog : nullptr;
}

} // namespace quorvel
