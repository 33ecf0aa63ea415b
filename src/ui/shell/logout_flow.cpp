#include "ui/shell/logout_flow.h"

#include "core/platform/log.h"

#include <QWidget>

namespace quorvel {

LogoutFlow::LogoutFlow(QWidget* host) : QObject(host) {}

QCoro::Task<> LogoutFlow::isSynchronized() {
    co_return;
}

void LogoutFlow::onTapWithSynchronizing() {
    log::i("LogoutFlow - log-out not available yet");
}

std::int64_t LogoutFlow::stampsLeft() const {
    return -1;
}

bool LogoutFlow::isSynchronizedFlag() const {
    return false;
}

} // namespace quorvel
