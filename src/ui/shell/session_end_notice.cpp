/*
 * Turns the signal that the server ended the session into one modal step: a message, then the
 * login route. _tell() ignores further signals while its dialog exists; _dialog is a QPointer that
 * reads null once the dialog is destroyed, so a later session end is announced again. The notice
 * is a child of the navigator and is deleted with it, which also ends the connection to the
 * source.
 */
#include "ui/shell/session_end_notice.h"

#include "core/application/http_client/server_session_end.h"
#include "core/platform/log.h"
#include "ui/common/message_dialog.h"
#include "ui/l10n/s.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"

#include <QWidget>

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
    // However it closes, the login comes next: nothing can be sent before it.
    _dialog = showMessage(navigator->window(), s.warningTitle(), s.sessionEndedByServer(),
                          {{s.ok(), MessageButtonStyle::main, {}, QStringLiteral("sessionEndedOkButton")}},
                          {.objectName = QStringLiteral("sessionEndedDialog"),
                           .textObjectName = QStringLiteral("sessionEndedText"),
                           .closeOnOutsideTap = false,
                           .mustStay = true,
                           .onClosed = [navigator] {
                               // Queued, so the dialog finishes closing before the screens change
                               // under it. Qt drops the call if the navigator is destroyed first,
                               // so the pointer is valid when the lambda runs.
                               QMetaObject::invokeMethod(
                                   navigator,
                                   [navigator] {
                                       // Other dialogs may still be open over the old screen; they
                                       // are closed before the login replaces it.
                                       navigator->closeAllDialogs();
                                       navigator->replaceWith(QString(RouteName::login));
                                   },
                                   Qt::QueuedConnection);
                           }});
}

} // namespace quorvel
