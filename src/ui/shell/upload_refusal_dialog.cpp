#include "ui/shell/upload_refusal_dialog.h"

#include "core/application/service/network_connection_manager.h"
#include "ui/common/message_dialog.h"
#include "ui/l10n/localization.h"
#include "ui/shell/navigator.h"

#include <QWidget>

#include <algorithm>
#include <climits>
#include <utility>

namespace quorvel::upload_refusal {

namespace {

// Whether the window's connection monitor sees the server now; offline when there is none to ask.
bool deviceOnline(const QWidget* shownFrom) {
    const Navigator* navigator = Navigator::of(shownFrom);
    return navigator && navigator->services().network && navigator->services().network->isConnected();
}

} // namespace

QString text(const QWidget* shownFrom, const QString& firstLine, std::int64_t stampsLeft) {
    const S s = S::of(shownFrom);
    // -1 is no count: an upload of the same element was under way, or the upload failed.
    const int count = static_cast<int>(std::min<std::int64_t>(stampsLeft, INT_MAX));
    // Online, the stamps left are ones the server did not accept: being offline is not the reason.
    const QString details = stampsLeft < 0            ? s.synchronizationUnderWayOrFailed()
                            : deviceOnline(shownFrom) ? s.synchronizationRefusedDetails(count)
                                                      : s.synchronizationImpossibleDetails(count);
    return firstLine + QStringLiteral("\n") + details;
}

void open(Navigator& navigator, const S& s, const QString& title, QWidget* content,
          std::function<void()> onVisualize) {
    showMessage(navigator.window(), title, content,
                {{s.visualize(), MessageButtonStyle::secondary, std::move(onVisualize)}, {s.ok()}},
                {.closeOnOutsideTap = false});
}

} // namespace quorvel::upload_refusal
