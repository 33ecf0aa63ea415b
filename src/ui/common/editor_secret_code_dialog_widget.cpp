/*
 * Sets up the shared lock dialog for the secret code, checked against the hash in the deployment
 * configuration. The messages are looked up through `parent`, since this widget is not yet built
 * when the base needs them.
 */
#include "ui/common/editor_secret_code_dialog_widget.h"

#include "core/config/deployment_config.h"

namespace quorvel {

namespace {

LockDialogWidget::Lock secretCodeLock(const S& s) {
    return {s.secretCode(),    QStringLiteral("secretCodeField"),
            Qt::ImhDigitsOnly, [](const DeploymentConfig& config) { return config.secretCodeHash; },
            s.incorrectCode(), QStringLiteral("EditorSecretCodeDialog")};
}

} // namespace

EditorSecretCodeDialogWidget::EditorSecretCodeDialogWidget(std::function<void()> onSuccess, QWidget* parent)
    : LockDialogWidget(std::move(onSuccess), secretCodeLock(messagesAt(parent)), parent) {
    setObjectName(QStringLiteral("editorSecretCodeDialog"));
}

} // namespace quorvel
