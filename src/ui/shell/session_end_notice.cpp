#include "ui/shell/session_end_notice.h"

#include "core/application/http_client/server_session_end.h"
#include "core/platform/log.h"
#include "ui/common/dialog_text_label.h"
#include "ui/common/info_dialog_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/l10n/s.h"
#include "ui/shell/navigator.h"

namespace quorvel {

SessionEndNotice::SessionEndNotice(ServerSessionEnd& source, Navigator& navigator)
    : QObject(&navigator), _navigator(&navigator) {
    connect(&source, &ServerSessionEnd::ended, this, [this] { _tell(); });
}

void SessionEndNotice::_tell() {
    if (!_navigator || _dialog) {
        return;
    }
    log::w("SessionEndNotice - the server ended the session: the agent is asked to log in again");
    const S s = S::of(_navigator);
    QPointer<Navigator> navigator(_navigator);
    auto* ok = new MainActionButtonWidget(s.ok(), {});
    ok->setObjectName(QStringLiteral("sessionEndedOkButton"));
    auto* dialog =
        new InfoDialogWidget({ok}, s.warningTitle(),
                             dialogTextLabel(s.sessionEndedByServer(), QStringLiteral("sessionEndedText")));
    dialog->setObjectName(QStringLiteral("sessionEndedDialog"));
    QPointer<QWidget> opened(dialog);
    connect(ok, &QPushButton::clicked, this, [navigator, opened] {
        if (navigator && opened) {
            navigator->closeDialog(opened);
        }
    });
    _dialog = dialog;
    // However it closes, the login comes next: nothing can be sent before it.
    navigator->openDialog(dialog, false, [navigator] {
        QMetaObject::invokeMethod(
            navigator,
            [navigator] {
                navigator->closeAllDialogs();
                navigator->replaceWith(QStringLiteral("/login"));
            },
            Qt::QueuedConnection);
    });
}

} // namespace quorvel
